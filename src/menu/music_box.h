// The background music: the authored tracks one after another in list order, wrapping, each played
// once on this object's audio source; a random track when the music starts or is switched on.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/core.h"

namespace rb {

class MusicBox : public Component {
    RB_TYPE(MusicBox)
public:
    // Scene fields
    std::vector<std::string> clips;  // music clips (assets/music/NAME)

    // Runtime state
    Ref<AudioSource> musicSource;    // the source on this object
    int currentIndex = 0;            // the track playing

    void PlayMusic(int index);
    // Listener of PersistenData::OnMusicChange.
    void OnMusicChange(bool flag);

    void Awake() override;
    // The next track when the last one ended.
    void Update() override;
    void OnDestroy() override;

private:
    int RandomIndex() const;
};

}  // namespace rb
