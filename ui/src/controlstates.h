#pragma once
// The rules that tie controls of the configuration window together across
// its tabs: the exclusions of overwriting and archiving, the converter
// choice, the always-on-top and start-with-the-log-in boxes (three of each,
// on three tabs, one setting each), and what a load of the settings applies.

#include "core/settings.h"

class QWidget;

namespace papyrion {
class LoginStart;
}

namespace papyrion::ui {

class ConfigurationWindow;
class Program;

// `Opties`/`OverschrijfInput` chosen (ComboBox4): "Ja" turns archiving off,
// since the output then replaces the input and has no archive copy.
void ChooseOverwrite(SettingsModel& settings, int item);

// `Archief Directory`/`Optie` chosen (ComboBox6): "Ja" holds only with an
// existing archive folder and then turns overwriting off; otherwise
// archiving falls back to "Nee".
void ChooseArchive(SettingsModel& settings, int item);

// The converter list (ComboBox13): item 1 "MS", item 2 "OO", else "??".
void ChooseConverter(SettingsModel& settings, int item);

// The drop window on top of other windows, or not, at once.
void ApplyAlwaysOnTop(QWidget& drop_window, bool on_top);

// Makes the log-in start entry match `wanted`; touches nothing when it does.
void MatchLoginStart(LoginStart& login_start, bool wanted);

// Binds the three always-on-top and the three start-up boxes, wherever they
// are, and follows their settings and the manual-tabs switch. Once, when
// every tab is made.
void SetUpControlStates(ConfigurationWindow& window, Program& program);

// After every load of the settings: the tabs' lists, the drop window on top
// or not, the start-up entry as the setting says, the dependent controls and
// the manual tabs.
void SettingsLoaded(ConfigurationWindow& window, Program& program);

}  // namespace papyrion::ui
