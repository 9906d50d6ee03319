/*
 * Keeps background music going on one audio source. Awake subscribes to the music setting and may
 * start a random track, Update moves to the next track once the source falls silent, and
 * OnMusicChange starts or stops playback. PlayMusic is the one place that starts a clip and
 * records currentIndex.
 */
#include "menu/music_box.h"

#include "progress/persisten_data.h"

namespace rb {

RB_REFLECT(MusicBox, Component) {
    t.Field("clips", &MusicBox::clips);
    t.Op("PlayMusic", &MusicBox::PlayMusic);
}

void MusicBox::Awake() {
    musicSource = GetComponent<AudioSource>();
    if (!musicSource) Debug::LogWarning("MusicBox on '" + gameObject()->name + "' has no AudioSource: no music");
    PersistenData::OnMusicChange.Add(this, &MusicBox::OnMusicChange);
    if (PersistenData::Music()) PlayMusic(RandomIndex());
}

void MusicBox::OnDestroy() { PersistenData::OnMusicChange.Remove(this, &MusicBox::OnMusicChange); }

int MusicBox::RandomIndex() const { return Random::Range(0, static_cast<int>(clips.size())); }

void MusicBox::PlayMusic(int index) {
    if (clips.empty() || !musicSource) return;
    if (index < 0 || index >= static_cast<int>(clips.size())) {
        Debug::LogWarning("MusicBox: no track " + std::to_string(index) + " of " + std::to_string(clips.size()));
        return;
    }
    currentIndex = index;
    // One-shots do not interrupt each other, so without this stop the old track would sound under
    // the new one.
    musicSource->Stop();
    musicSource->PlayOneShot(clips[static_cast<std::size_t>(index)], 1);
}

void MusicBox::Update() {
    if (clips.empty() || !musicSource) return;
    // The setting is checked too, since a source stopped by switching music off is also silent and
    // would otherwise start again on the next frame. With 3 clips, index 2 is followed by 0.
    if (!musicSource->isPlaying() && PersistenData::Music())
        PlayMusic((currentIndex + 1) % static_cast<int>(clips.size()));
}

void MusicBox::OnMusicChange(bool flag) {
    if (flag) PlayMusic(RandomIndex());
    else if (musicSource) musicSource->Stop();
}

}  // namespace rb
