#pragma once
// What follows the message of an equilibrium constant that came out 0 (the
// "ERROR IN -REVREA-" record): by default the constant is set to its floor
// and the computation goes on; a program whose results are then not to be
// trusted installs a handler that ends the run (null restores the default).

namespace diviva {

void set_kc_floor_handler(void (*handler)());

}  // namespace diviva
