#pragma once
// Controls kept in step with the settings model: a user's change goes into
// the model, which processing reads; a change of the model (a load, a
// restore, another control) comes back into the control without firing the
// control's own change handlers again.

#include "core/settings.h"
#include "core/settings_keys.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace papyrion::ui {

// The selected item is the key's item index.
void BindItemIndex(QComboBox* box, SettingsModel& settings, SettingKey key);
// The text is the key's value; the model takes it when editing ends.
void BindText(QLineEdit* edit, SettingsModel& settings, SettingKey key);
// The tick is the key's tick.
void BindTick(QCheckBox* box, SettingsModel& settings, SettingKey key);

}  // namespace papyrion::ui
