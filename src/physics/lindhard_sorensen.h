// The Lindhard-Sorensen correction to the stopping number of a bare nucleus, point or sphere.
// It is the exact relativistic (Dirac) scattering of the target electrons in the ion's field, in
// place of Bloch's and Mott's terms.
#pragma once

namespace vorn::physics {

// Delta L_LS for an ion of charge z at speed beta (J. Lindhard and A.H. Sorensen, Phys. Rev. A 53
// (1996) 2443, eq. 8): with eta = z alpha / beta and the Dirac phase shifts delta_k,
//   sum_k>=1 [ k(k-1)/((2k-1) eta^2) sin^2(d_k - d_k-1) + k(k+1)/((2k+1) eta^2)
//   sin^2(d_-k - d_-k-1) + k/((4k^2-1) gamma^2 eta^2) sin^2(d_k - d_-k) - 1/k ] + beta^2/2.
// At small beta it is Bloch's term at y = eta, at small z alpha Bloch's plus Mott's.
// With nuclearRadiusFm > 0 the nucleus is a uniformly charged sphere of that radius: the phase
// shifts of the lowest partial waves, which reach into it, are those of the Dirac equation in its
// field, found by integrating the radial equations through the sphere and out to where the
// waves are free; the others keep the point nucleus's. The size lowers the correction once the
// electron's momentum in the ion's frame, gamma beta m c, is no longer small against hbar / R
// (for uranium from gamma of a few on).
double lindhardSorensenDeltaL(double chargeNumber, double beta, double nuclearRadiusFm = 0);

// A nucleus of mass number A as a uniformly charged sphere: R = 1.2 A^(1/3) fm.
double nuclearRadiusFm(int massNumber);

}  // namespace vorn::physics
