// Shell corrections: the ICRU 49 shell-by-shell construction.
#include "physics/shell_correction.h"

#include <algorithm>
#include <cmath>

#include "physics/constants.h"

namespace vorn::physics {
namespace {

// Index i with x[i] <= value < x[i+1], clamped to 0..size-2.
std::size_t intervalIndex(const std::vector<double>& x, double value, std::size_t size)
{
    const auto end = x.begin() + static_cast<std::ptrdiff_t>(size);
    const auto it = std::upper_bound(x.begin(), end, value);
    const auto i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - x.begin() - 1, 0));
    return std::min(i, size - 2);
}

std::size_t intervalIndex(const std::vector<double>& x, double value)
{
    return intervalIndex(x, value, x.size());
}

double linear(const std::vector<double>& x, const std::vector<double>& y, double value)
{
    value = std::clamp(value, x.front(), x.back());
    const std::size_t i = intervalIndex(x, value);
    return y[i] + (y[i + 1] - y[i]) * (value - x[i]) / (x[i + 1] - x[i]);
}

// Shared by the K and L functions: bilinear in (theta, eta) inside the table; beyond its last
// eta the asymptotic series (u + v/eta + z/eta^2)/eta with coefficients linear in theta.
double shellFunction(const std::vector<double>& theta, const std::vector<double>& eta,
                     std::size_t etaRows, const std::vector<std::vector<double>>& c,
                     const std::vector<double>& u, const std::vector<double>& v,
                     const std::vector<double>* z, double th, double et)
{
    th = std::clamp(th, theta.front(), theta.back());
    const std::size_t j = intervalIndex(theta, th);
    const double ft = (th - theta[j]) / (theta[j + 1] - theta[j]);
    const auto lerp = [ft](double a, double b) { return a + (b - a) * ft; };
    const double etaMax = eta[etaRows - 1];
    if (et >= etaMax) {
        double series = lerp(u[j], u[j + 1]) + lerp(v[j], v[j + 1]) / et;
        if (z != nullptr) {
            series += lerp((*z)[j], (*z)[j + 1]) / (et * et);
        }
        return series / et;
    }
    et = std::max(et, eta.front());
    const std::size_t i = intervalIndex(eta, et, etaRows);
    const double fe = (et - eta[i]) / (eta[i + 1] - eta[i]);
    const double low = lerp(c[j][i], c[j + 1][i]);
    const double high = lerp(c[j][i + 1], c[j + 1][i + 1]);
    return low + (high - low) * fe;
}

}  // namespace

ShellCorrectionTables::ShellCorrectionTables(const PhysicsData& data)
{
    const ShellTables& t = data.shells;
    m_eta = t.row("Eta");
    m_thetaK = t.row("TheK");
    m_thetaL = t.row("TheL");
    const auto& sk = t.row("SK");
    const auto& tk = t.row("TK");
    m_uk = t.row("UK");
    m_vk = t.row("VK");
    const auto& sl = t.row("SL");
    const auto& tl = t.row("TL");
    m_ul = t.row("UL");
    m_zd = t.row("ZD");
    m_hm = t.row("HM");
    m_hn = t.row("HN");
    m_xzk = t.row("xzk");
    m_yzk = t.row("yzk");
    m_xzl = t.row("xzl");
    m_yzl = t.row("yzl");
    const auto& bk1 = t.rows("bk1");
    const auto& bk2 = t.rows("bk2");
    const auto& bls1 = t.rows("bls1");
    const auto& bls2 = t.rows("bls2");
    const auto& bls3 = t.rows("bls3");
    const auto& bll1 = t.rows("bll1");
    const auto& bll2 = t.rows("bll2");
    const auto& bll3 = t.rows("bll3");

    // K shell: 20 theta columns over the 29 eta rows. Column 0 of the b tables is eta itself.
    const std::size_t nk = m_thetaK.size();
    const std::size_t etaK = m_eta.size();
    m_ck.assign(nk, std::vector<double>(etaK));
    for (std::size_t i = 0; i < etaK; ++i) {
        const double logEta = std::log(m_eta[i]);
        for (std::size_t j = 0; j < nk; ++j) {
            const double b = j < 10 ? bk2.at(i).at(10 - j) : bk1.at(i).at(20 - j);
            m_ck[j][i] = sk[j] * logEta + tk[j] - b;
        }
    }
    // The 1/eta^3 coefficient that makes the asymptotic series meet the table at eta = 10.
    const double etaMaxK = m_eta[etaK - 1];
    for (std::size_t j = 0; j < nk; ++j) {
        m_zk.push_back(etaMaxK *
                       (etaMaxK * etaMaxK * m_ck[j][etaK - 1] - etaMaxK * m_uk[j] - m_vk[j]));
    }

    // L shells: 26 theta columns over the eta rows up to 5.
    const std::size_t nl = m_thetaL.size();
    // The tables' last row (eta = 7) does not continue the function: from eta = 5 to 7 it rises
    // 2.3-fold, although past its maximum the correction falls towards the asymptotic series.
    // The table is therefore used up to eta = 5, where the series takes over.
    const std::size_t etaL = bls1.size() - 1;
    m_cl.assign(nl, std::vector<double>(etaL));
    for (std::size_t i = 0; i < etaL; ++i) {
        const double logEta = std::log(m_eta[i]);
        for (std::size_t j = 0; j < nl; ++j) {
            double bs = 0;
            double b = 0;
            if (j < 8) {
                bs = bls3.at(i).at(8 - j);
                b = bll3.at(i).at(8 - j);
            } else if (j < 17) {
                bs = bls2.at(i).at(17 - j);
                b = bll2.at(i).at(17 - j);
            } else {
                bs = bls1.at(i).at(26 - j);
                b = bll1.at(i).at(26 - j);
            }
            m_cl[j][i] = sl[j] * logEta + tl[j] - bs - 3 * b;
        }
    }
    const double etaMaxL = m_eta[etaL - 1];
    for (std::size_t j = 0; j < nl; ++j) {
        m_vl.push_back(etaMaxL * (etaMaxL * m_cl[j][etaL - 1] - m_ul[j]));
    }

    const auto& shells = t.rows("shells");
    m_shellElectrons = shells;
}

// Walske's reduced K binding theta_K = I_K / (Z_K^2 Ry) grows slowly and nearly linearly with Z;
// the table starts at Z = 11.8, and below it continues along its first interval. That gives the
// K binding energies of the light atoms: 0.623 for He, 0.657 for C, 0.674 for O against 0.626,
// 0.651 and 0.673 from their measured K-shell binding energies (24.6, 288 and 543 eV). The
// relativistic hydrogen-like form Z_K^2 (1 + Z_K^2 alpha^2 / 4), which the transcribed tables
// use up to Z = 11, is the binding in rydbergs, not divided by Z_K^2; it lies far above the
// theta range and so takes the table's last column, 0.95, for every atom from He to Na. Only
// hydrogen, with Z_K = 1, keeps it (theta = 1, no outer screening).
double ShellCorrectionTables::kBinding(double z) const
{
    if (z >= m_xzk.front()) {
        return linear(m_xzk, m_yzk, z);
    }
    const double slope = (m_yzk[1] - m_yzk[0]) / (m_xzk[1] - m_xzk[0]);
    return m_yzk[0] + slope * (z - m_xzk[0]);
}

double ShellCorrectionTables::kShell(double theta, double eta) const
{
    return shellFunction(m_thetaK, m_eta, m_eta.size(), m_ck, m_uk, m_vk, &m_zk, theta, eta);
}

double ShellCorrectionTables::lShell(double theta, double eta) const
{
    return shellFunction(m_thetaL, m_eta, m_cl.front().size(), m_cl, m_ul, m_vl, nullptr, theta,
                         eta);
}

double ShellCorrectionTables::atomCorrection(int z, double u2) const
{
    const double zd = z;
    const double alpha2 = kFineStructure * kFineStructure;
    // K shell, with screening 0.3; hydrogen has one K electron and no screening.
    double zk2 = (zd - 0.3) * (zd - 0.3);
    double weight = 1.0;
    if (z == 1) {
        zk2 = 1.0;
        weight = 0.5;
    }
    const double thetaK = z == 1 ? zk2 * (1 + zk2 * alpha2 / 4) : kBinding(zd);
    double c = weight * kShell(thetaK, u2 / zk2);
    if (z <= 2) {
        return c;
    }

    // L subshells, each as its share of 8 electrons of the tabulated L-shell function.
    // Up to Z = 15 the hydrogen-like theta below is, as the K shell's was, the binding in
    // rydbergs rather than I_L / (Z_L^2 Ry / 4), and takes the table's last column (0.66): the
    // tables' own rule, kept over measured binding energies (docs/physics-notes.md).
    const double zl = z < 10 ? zd - m_zd.at(static_cast<std::size_t>(z)) : zd - m_zd.at(10);
    const double zl2 = zl * zl;
    const double etaL = u2 / zl2;
    const auto& shells = m_shellElectrons.at(static_cast<std::size_t>(z));
    const std::size_t lastL = std::min<std::size_t>(4, shells.size());
    double electrons = 0;
    double thetaSum = 0;
    for (std::size_t k = 1; k < lastL; ++k) {
        double theta = linear(m_xzl, m_yzl, zd);
        if (z <= 15) {
            theta = k < 3 ? 0.25 * zl2 * (1 + 5 * zl2 * alpha2 / 16)
                          : 0.25 * zl2 * (1 + zl2 * alpha2 / 16);
        }
        electrons += shells[k];
        thetaSum += theta * shells[k];
        c += 0.125 * shells[k] * lShell(theta, etaL);
    }
    if (lastL >= shells.size()) {
        return c;
    }
    // Outer shells as L shells of the mean L binding at a velocity scaled by H_M, H_N, 150.
    const double theta = thetaSum / electrons;
    const auto at = [](const std::vector<double>& v, int i) {
        return v.at(static_cast<std::size_t>(i));
    };
    const double hm = z < 63 ? at(m_hm, z - 11) : at(m_hm, 52);
    const double mElectrons = z < 28 ? zd - 10 : 18;
    c += 0.125 * mElectrons * lShell(theta, hm * etaL);
    if (z > 32) {
        const double hn = z < 63 ? at(m_hn, z - 33) : at(m_hn, 30);
        const double nElectrons = z < 60 ? zd - 28 : 32;
        c += 0.125 * nElectrons * lShell(theta, hn * etaL);
        if (z > 60) {
            c += 0.125 * (zd - 60) * lShell(theta, 150 * etaL);
        }
    }
    return c;
}

}  // namespace vorn::physics
