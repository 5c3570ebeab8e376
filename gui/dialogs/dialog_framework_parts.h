// What the dialog framework's own files share (dialog_framework.cpp,
// dialog_data_exchange.cpp, property_sheet.cpp); the dialogs use dialog_framework.h.
#pragma once

class QString;
class QWidget;

namespace dialog_framework_parts {

// Texts loaded as a window is about to be shown may want more room than the size it was
// given from its empty controls.
void GrowToFit(QWidget& window);
// The text a control shows, whatever its kind (edit, text, label, combo box, button).
QString ControlText(QWidget* control);
void SetControlText(QWidget* control, const QString& value);

}  // namespace dialog_framework_parts
