/*
 * Binds an outfit's fields to the names scene data uses, so these strings must match the authored
 * records.
 */
#include "progress/outfit_data.h"

namespace rb {

RB_REFLECT_RECORD(OutfitData) {
    t.Field("id", &OutfitData::id);
    t.Field("name", &OutfitData::name);
    t.Field("hpModifier", &OutfitData::hpModifier);
    t.Field("speedModifier", &OutfitData::speedModifier);
    t.Field("price", &OutfitData::price);
    t.Field("spriteName", &OutfitData::spriteName);
}

}  // namespace rb
