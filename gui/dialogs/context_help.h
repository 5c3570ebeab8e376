// Context help of the settings pages, the wizard and the dialogs that carry it: F1 (or
// the caption's help button) opens the popup of the focused control, or the page's own
// popup (context 11113) when no control of the page has the focus; a right click opens
// the popup of the control under the pointer. A control's help context id is its own id,
// for the ids of the help-id table. The texts come from the help file beside the program
// ("help/context_help.txt": lines of a context id, a tab and the text, "\n" for a line
// break); without the file, or without a text for the id, nothing is shown.
#pragma once

#include <QPoint>
#include <QString>

#include <cstdint>

class QWidget;

constexpr int kPageHelpContext = 11113;
constexpr const char* kContextHelpFile = "help/context_help.txt";

// The help-id table: pairs of control id and help context id, ended by a pair of zeros.
const std::int32_t (*HelpIdTable())[2];
// The help context of a control id through the table; 0 when the table has none.
int HelpContextOfControl(int controlId);
// The popup text of a context id from the help file (read again when the file changes).
QString ContextHelpText(int contextId);
// Shows the popup of a context id at a screen position; false when there is no text.
bool ShowContextHelpPopup(QWidget* owner, const QPoint& globalPos, int contextId);
// The popup on screen now (objectName "ContextHelpPopup"), or none.
QWidget* ShownContextHelpPopup();
