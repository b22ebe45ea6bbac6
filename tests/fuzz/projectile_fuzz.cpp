// The projectile reader on arbitrary text: no crash, only ProjectileNameError refuses, and an
// accepted name's projectile, named again by its own name, is the same projectile.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "physics/projectiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const vorn::physics::Projectile p = vorn::physics::parseProjectile(text);
        const vorn::physics::Projectile again = vorn::physics::parseProjectile(p.name);
        if (p.chargeNumber < 1 || p.chargeNumber > 92 || p.massNumber < p.chargeNumber ||
            !(p.massU > 0) || again.chargeNumber != p.chargeNumber ||
            again.massNumber != p.massNumber || again.massU != p.massU) {
            std::abort();
        }
    } catch (const vorn::physics::ProjectileNameError&) {
        // refused with a message: fine
    }
    return 0;
}
