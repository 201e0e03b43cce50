#pragma once
// Output of single-zone data sets: state blocks (fort.18), the point store
// (fort.8) with the output-time listing, the end-of-trajectory read-back and
// the result table fort.29 with the trajectory plot file fort.28.

#include <string>

namespace qelsim {

void outrst(int neq, double t, int unit, const double* y, const double* yp);
void inprst(int neq, double& t, int unit, double* y, double* yp, int& ierr);

void horou1(int npt, int nspec, const std::string* names, double time, int unit6, int unit8, const double* y,
            int neq);
void horio2(int ndim, int ifirst, int ilast, int unit8, int npt, double* time, double* t, double* p, double* ctot,
            double* w);

void horou2(int nca, int nspec, int ndim, int neq, const std::string* names, int unit8, int unit6, int tso, int npt,
            double* cvec, double* svec, double* time, double* t, double* ctot, double* p, double* y,
            const double* smax, double* rpar, int* ipar);

void stoplo(int nca, int neq, int npt, const std::string& header, const std::string* titles,
            const std::string* names, const double* t, const double* temp, const double* c3, const double* p,
            const double* y, int unit28, int unit29);

}  // namespace qelsim
