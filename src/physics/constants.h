// Physical constants of the stopping-power, range and straggling formulas, defined once for
// every layer above (CODATA 2018 unless noted), with units in the names.
#pragma once

namespace vorn::physics {

inline constexpr double kElectronRestEnergyMeV = 0.51099895;
inline constexpr double kProtonRestEnergyMeV = 938.27208816;
// The atomic mass unit (1/12 of a 12C atom) as an energy, m_u c^2.
inline constexpr double kAtomicMassUnitMeV = 931.49410242;
// Proton mass in atomic mass units, as CODATA gives it (kProtonRestEnergyMeV /
// kAtomicMassUnitMeV agrees to 5e-12); the low-energy fits take the energy in keV per u.
inline constexpr double kProtonMassU = 1.007276466621;
inline constexpr double kFineStructure = 1.0 / 137.035999084;
// K = 4 pi N_A r_e^2 m_e c^2 of the Bethe formula and of Bohr's straggling (PDG value, the
// combination ICRU 49 uses), in MeV cm2/mol.
inline constexpr double kBetheKMeVCm2PerMol = 0.307075;
// Converts a stopping cross section in eV/(1e15 atoms/cm2) to MeV cm2/g: multiply by this and
// divide by the atomic (or molecular) weight in g/mol. It is N_A * 1e-15 * 1e-6.
inline constexpr double kCrossSectionToMassStopping = 602.214076;
inline constexpr double kAvogadroPerMol = 6.02214076e23;
// 1 MeV in joules: the elementary charge times 1e6 (exact since the 2019 SI).
inline constexpr double kJoulePerMeV = 1.602176634e-13;

inline constexpr double kKeVPerMeV = 1e3;
inline constexpr double kEvPerMeV = 1e6;
inline constexpr double kGramsPerKilogram = 1e3;
// The low-energy fits' cross sections are per 1e15 atoms/cm2.
inline constexpr double kCm2PerFitCrossSectionUnit = 1e-15;

// Plasma energy hbar omega_p = kPlasmaEnergyCoefficientEv sqrt(density Z/A) eV with the density
// in g/cm3 and Z/A in mol/g: hbar sqrt(4 pi N_A r_e) c, 28.816 eV (Sternheimer, Berger and
// Seltzer 1984). A coefficient, not an energy: its unit is eV per sqrt(mol/cm3).
inline constexpr double kPlasmaEnergyCoefficientEv = 28.816;

}  // namespace vorn::physics
