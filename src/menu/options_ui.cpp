/*
 * Keeps no copy of a setting: each toggle or language press writes the new value to PersistenData,
 * then the matching check method reads it back to place the knob or set the label. Start and
 * Refresh run the same three checks, so a new setting needs its check in both.
 */
#include "menu/options_ui.h"

#include "match/game.h"
#include "progress/persisten_data.h"

namespace rb {

RB_REFLECT(OptionsUI, GameUI) {
    t.Field("soundTransform", &OptionsUI::soundTransform);
    t.Field("musicTransform", &OptionsUI::musicTransform);
    t.Field("lbLanguage", &OptionsUI::lbLanguage);
    t.Field("allLanguages", &OptionsUI::allLanguages);
    t.Field("tweener", &OptionsUI::tweener);
    t.Op("ClickShow", &OptionsUI::ClickShow);
    t.Op("ClickHide", &OptionsUI::ClickHide);
    t.Op("SoundButton", &OptionsUI::SoundButton);
    t.Op("MusicButton", &OptionsUI::MusicButton);
    t.Op("NextLanguageButton", &OptionsUI::NextLanguageButton);
}

void OptionsUI::Start() {
    checkShowSound();
    checkShowMusic();
    checkShowLanguage();
}

void OptionsUI::ClickShow() {
    Show();
    if (tweener) {
        // Rewinds first, so a later opening plays the entrance from its beginning again.
        tweener->ResetToBeginning();
        tweener->PlayForward();
    }
}

void OptionsUI::ClickHide() {
    if (Game* game = Game::instance()) game->LoadMenu(false);
    Hide();
}

void OptionsUI::SoundButton() {
    PersistenData::SetSound(!PersistenData::Sound());
    checkShowSound();
}

void OptionsUI::MusicButton() {
    PersistenData::SetMusic(!PersistenData::Music());
    checkShowMusic();
}

void OptionsUI::NextLanguageButton() {
    int next = PersistenData::Language() + 1;
    // With three names the index steps 0, 1, 2, then 0; an empty list stores 0.
    if (next >= static_cast<int>(allLanguages.size())) next = 0;
    PersistenData::SetLanguage(next);
    checkShowLanguage();
}

void OptionsUI::PlaceKnob(Transform* knob, bool on) {
    // Overwrites y and z with 0 too, so the knob slides along its parent's origin, between 45 and
    // -45.
    if (knob) knob->SetLocalPosition(Vector3(on ? kKnobOnX : -kKnobOnX, 0, 0));
}

void OptionsUI::checkShowSound() { PlaceKnob(soundTransform, PersistenData::Sound()); }

void OptionsUI::checkShowMusic() { PlaceKnob(musicTransform, PersistenData::Music()); }

void OptionsUI::Refresh() {
    checkShowSound();
    checkShowMusic();
    checkShowLanguage();
}

void OptionsUI::checkShowLanguage() {
    if (!lbLanguage || allLanguages.empty()) return;
    int index = PersistenData::Language();
    // Corrects only the local copy; the stored index stays as it was.
    if (index < 0 || index >= static_cast<int>(allLanguages.size())) index = 0;
    lbLanguage->SetText(allLanguages[static_cast<std::size_t>(index)]);
}

}  // namespace rb
