// The line edit of the dialogs: it asks for the width of its text, up to a limit, and
// while it has no focus a text still too long for it is shown elided in the middle,
// with the whole text in its tooltip. The text itself is never shortened.
#pragma once

#include <QLineEdit>

class CFittedLineEdit : public QLineEdit {
 public:
  explicit CFittedLineEdit(QWidget* parent);
  QSize sizeHint() const override;
  // The text as it is shown while the edit has no focus.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Where the text is drawn: the contents less the text margins and the edit's own.
  QRect TextRect() const;
  void TextOrRoomChanged();
};
