#pragma once
// Controls kept in step with the settings model: a user's change goes into
// the model, which processing reads; a change of the model (a load, a
// restore, another control bound to the same key) comes back into the
// control without firing the control's own change handlers again.

#include <functional>

#include "core/settings.h"
#include "core/settings_keys.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QObject;

namespace papyrion::ui {

// The selected item is the key's item index; an index the box does not
// hold selects nothing.
void BindItemIndex(QComboBox* box, SettingsModel& settings, SettingKey key);
// The text is the key's value; the model takes it when editing ends.
void BindText(QLineEdit* edit, SettingsModel& settings, SettingKey key);
// The tick is the key's tick.
void BindTick(QCheckBox* box, SettingsModel& settings, SettingKey key);

// Calls `changed` whenever the live value of `key` changes, for as long as
// `owner` lives.
void OnSettingChanged(QObject* owner, SettingsModel& settings, SettingKey key,
                      std::function<void()> changed);

}  // namespace papyrion::ui
