#pragma once
// Values of the configuration that a short field of the problem file cannot
// carry (short_fields.cpp).

#include <string_view>

namespace qelpre {

// A value given in the configuration that the problem file carries in a
// short field 1PEw.d.  When the number the field gives back is another one
// than the value given (beyond the double's own rounding), one line of the
// listing names the block, the item, the value given and the value used
// instead (`unit` follows both numbers, e.g. " K").  Returns the value the
// field carries.
double warn_if_field_cuts(int nfile6, std::string_view block, std::string_view item, double given,
                          std::string_view unit, int w, int d);

}  // namespace qelpre
