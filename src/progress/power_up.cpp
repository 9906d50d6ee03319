#include "progress/power_up.h"

#include "progress/stored_keys.h"

namespace rb {

RB_REFLECT_RECORD(PowerUp) {
    t.Field("type", &PowerUp::type);
    t.Field("itemName", &PowerUp::itemName);
    t.Field("price", &PowerUp::price);
    t.Field("desc", &PowerUp::desc);
    t.Field("sprName", &PowerUp::sprName);
}

std::string PowerUp::PrefKey() const {
    const std::string* name = EnumTraits<PowerUpType>::Info().NameOf(static_cast<int>(type));
    // Scene data only holds named values; a value made in code without a name still gets a key of its own.
    return name ? stored::PowerUpStock.Name(*name) : stored::PowerUpStock.Name(static_cast<int>(type));
}

int PowerUp::Amount() const {
    return Prefs::GetInt(PrefKey(), stored::PowerUpStock.fallback, stored::PowerUpStock.min, stored::PowerUpStock.max);
}
void PowerUp::SetAmount(int amount) const { Prefs::SetInt(PrefKey(), amount); }

}  // namespace rb
