/*
 * A static reference decides at wake: empty, it is claimed; held by another, this object goes.
 */
#include "match/dont_destroy_on_load_this.h"

namespace rb {

RB_REFLECT(DontDestroyOnLoadThis, Component) {}

void DontDestroyOnLoadThis::Awake() {
    if (!instance) {
        instance = this;
        DontDestroyOnLoad(gameObject());
    } else if (instance.get() != this) {
        Destroy(gameObject());
    }
}

}  // namespace rb
