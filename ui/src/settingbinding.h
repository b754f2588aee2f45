#pragma once
// Controls bound to the settings model: a change in the control sets the
// live value, and a change of the live value (a load, a restore, another
// control bound to the same key) shows in the control. Processing reads the
// model, never the control.

#include <functional>

#include "core/settings.h"

class QCheckBox;
class QComboBox;
class QObject;

namespace papyrion::ui {

// The selected item is the key's item index; -1 selects nothing.
void BindItemIndex(QComboBox* box, SettingsModel& settings, SettingKey key);

// The tick is the key's check-box value.
void BindTick(QCheckBox* box, SettingsModel& settings, SettingKey key);

// Calls `changed` whenever the live value of `key` changes, for as long as
// `owner` lives.
void OnSettingChanged(QObject* owner, SettingsModel& settings, SettingKey key,
                      std::function<void()> changed);

}  // namespace papyrion::ui
