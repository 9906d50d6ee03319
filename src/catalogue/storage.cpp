/*
 * Registers the catalogue's lists for reflection and keeps a single shared Storage, which Awake
 * settles and instance hands out.
 */
#include "catalogue/storage.h"

namespace rb {

RB_REFLECT(Storage, Component) {
    t.Field("weapons", &Storage::weapons);
    t.Field("powerUps", &Storage::powerUps);
    t.Field("outfits", &Storage::outfits);
}

Storage* Storage::instance() {
    if (registered_) return registered_.get();
    return FindObjectOfType<Storage>();
}

Weapon* Storage::FindWeapon(int weaponID) const {
    // Empty references are skipped, so a gap in the list does not end the search.
    for (const Ref<Weapon>& w : weapons)
        if (w && w->id == weaponID) return w.get();
    return nullptr;
}

void Storage::Awake() {
    if (!registered_) {
        registered_ = this;
        DontDestroyOnLoad(gameObject());
    } else if (registered_.get() != this) {
        Destroy(gameObject());
    }
}

}  // namespace rb
