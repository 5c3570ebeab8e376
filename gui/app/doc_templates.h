// The document templates of the project windows as plain records, and the one empty
// document behind every view.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class CViewFrame;

// Holds nothing: its title is always the console's and it is never modified.
class COmbrelDoc {
 public:
  std::string GetTitle() const;
  void SetTitle(const std::string&) {}
  bool IsModified() const { return false; }
};

struct CDocTemplate {
  int resourceId;  // 130 console, 132 the others
  const char* frameClass;
  const char* viewClass;
  // Makes the view; other components install their views' factories here.
  std::function<QWidget*()> createView;
  std::function<CViewFrame*(QWidget* view)> createFrame;

  std::string Strings() const;
};

enum DocTemplateIndex { kTemplateConsole = 0, kTemplateEvent = 1, kTemplatePush = 2, kTemplateHistory = 3, kTemplateCount = 4 };

// The four templates, registered in this order.
CDocTemplate* GetDocTemplates();
// A plain form of the given size, for views whose component has not installed its own.
QWidget* MakeEmptyFormView(const char* className, QSize formSize);
