#pragma once
// The heat-transfer laws of option Wall (option vector word 4): the heat a
// zone of the multi-zone model gains through the wall and from its
// neighbours.  The preprocessor refuses any other value; the engine's zone
// equations (qelsim/reactor/wall.cpp, calqch) evaluate the law.
//
// To add a law: a new code here, kWallLast set to it and its name added to
// kWallLawList (the preprocessor's range check and its message follow), then
// its heat term in calqch.

#include <string_view>

namespace diviva {

enum WallLaw : int {
  kWallOff = 0,                 // option not set (no heat transfer)
  kWallConstant = 1,            // given coefficients between the zones and to the wall
  kWallWoschniCompression = 2,  // Woschni, compression stroke (engine)
  kWallHohenberg = 3,           // Hohenberg (engine)
  kWallWoschniGasExchange = 4,  // Woschni, gas-exchange stroke (engine)
  kWallWoschniPascal = 5,       // Woschni form on the pressure in pascal (engine)
  kWallReserved = 6,            // reserved: the engine ends the run with its message
  kWallLast = kWallReserved
};

// The laws 2 to 5 need the engine model (option Engine); without it they
// transfer no heat.
inline constexpr bool is_engine_wall_law(int code) {
  return code >= kWallWoschniCompression && code <= kWallWoschniPascal;
}

// A value option Wall may take: 0 (not set) or one of the laws.
inline constexpr bool is_wall_law(int code) { return code >= kWallOff && code <= kWallLast; }

// The codes and their names, for the message of a refused value.
inline constexpr std::string_view kWallLawList =
    "1 constant coefficients, 2 Woschni compression, 3 Hohenberg, 4 Woschni gas exchange, 5 Woschni in Pa, "
    "6 reserved";

}  // namespace diviva
