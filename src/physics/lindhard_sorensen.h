// The Lindhard-Sorensen correction to the stopping number of a bare point nucleus: the exact
// relativistic (Dirac) scattering of the target electrons in the ion's Coulomb field, in place of
// Bloch's and Mott's terms.
#pragma once

namespace vorn::physics {

// Delta L_LS for an ion of charge z at speed beta (J. Lindhard and A.H. Sorensen, Phys. Rev. A 53
// (1996) 2443, eq. 8): with eta = z alpha / beta and the Dirac phase shifts delta_k,
//   sum_k>=1 [ k(k-1)/((2k-1) eta^2) sin^2(d_k - d_k-1) + k(k+1)/((2k+1) eta^2)
//   sin^2(d_-k - d_-k-1) + k/((4k^2-1) gamma^2 eta^2) sin^2(d_k - d_-k) - 1/k ] + beta^2/2.
// At small beta it is Bloch's term at y = eta, at small z alpha Bloch's plus Mott's. The nucleus
// is taken as a point (its size matters for the heaviest ions above about 1 GeV/u).
double lindhardSorensenDeltaL(double chargeNumber, double beta);

}  // namespace vorn::physics
