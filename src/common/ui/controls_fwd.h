#pragma once

// The control classes that screens hold as members, declared only (as <iosfwd>
// declares the streams): a screen's header names the types of its controls
// without pulling in their headers, and its source includes the ones it uses.
// A class that one screen alone holds stays declared in that screen's header.

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

namespace ui {
class ClickLabel;
class FlexGrid;
}  // namespace ui
