#pragma once
// Detonation tube: its global data blocks, the post-shock start, the tube
// equations and the state of a detonation point.

#include <string>

#include "qelsim/blocks.h"

namespace qelsim {

// Detonation tube: shock speed, wall shear stress and heat flux, Reynolds
// number, viscosity, wall temperature, tube diameter, the two diagnostics,
// gas velocity and frozen speed of sound.
// Written by the detonation routines (detonation_start, detdes); read by them
// and by the time loop (trajec: " UU,VV" line).
struct Bdeton {
  double us = 0, tauw = 0, qw = 0, rey = 0, eta = 0, tw = 0, diam = 0, uu = 0, vv = 0, vel = 0, sound = 0;
};
extern Bdeton bdeton;

// Positions in the detonation state: first species, species offset,
// pressure, mass flux, momentum flux, total enthalpy.
// Written by detonation_start; read by the detonation equations and residual.
struct Locs0d {
  int ispec = 1, ioff = 0, ip = 0, imf = 0, imom = 0, ienth = 0;
};
extern Locs0d locs0d;

// Post-shock start of the detonation state (concentrations and temperature
// in, mass fractions and the four flux components out) and the tube
// constants.
void detonation_start(int nspec, double* s, double* f, int unit6);
// Right-hand side of the tube equations; ierr = 1 when the state cannot be
// converted.
void detdes(int neq, int ns, double t, const double* y, double* f, double* rpar, int* ipar, int& ierr);
void detrig(int n, int nzv, double t, const double* y, double* f, double* b, int* ir, int* ic, double* rpar, int* ipar,
            int& ifcn, int* iwu);
void detlef(int n, double* b, int* ir, int* ic);
void detres(double t, const double* y, const double* yprime, double* delta, int& ires, double* rpar, int* ipar);
// Temperature (K), total concentration (mol/m3) and pressure (bar) of a
// detonation state.
void detonation_point(int nspec, const double* y, double& t, double& ctot, double& pbar);
// Gas velocity relative to the shock (m/s) of a detonation state.
double detonation_velocity(const double* y);
// Concentrations (mol/m3) of the species of a detonation state, from its
// mass fractions and the total concentration ctot.
void detonation_concentrations(int nspec, const double* y, double ctot, double* c);
// Names of the state components for listings and tables: nsymb itself, or
// for the detonation model a copy whose components after the species name
// the pressure and the three fluxes it holds.
const std::string* state_names(const std::string* nsymb, int nspec, int neq);

}  // namespace qelsim
