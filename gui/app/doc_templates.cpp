/*
 * Supplies the table that pairs each kind of view with the frame made around it, through two
 * factory functions per row; only the console row builds a real view, the others an empty form.
 */
#include "doc_templates.h"

#include <QLabel>
#include <QVBoxLayout>

#include "console_view.h"
#include "string_table.h"
#include "view_frames.h"

std::string COmbrelDoc::GetTitle() const { return LoadString(32004); }

std::string CDocTemplate::Strings() const { return LoadString(resourceId); }

QWidget* MakeEmptyFormView(const char* className, QSize formSize) {
  // Made without a parent, so whoever takes the returned form must parent or delete it.
  auto* form = new QWidget;
  form->setObjectName(className);
  form->setProperty("formSize", formSize);
  form->setFixedSize(formSize);
  return form;
}

CDocTemplate* GetDocTemplates() {
  // Built on the first call and shared by all later ones, so a caller's change to a row stays.
  // More rows than kTemplateCount do not compile.
  static CDocTemplate templates[kTemplateCount] = {
      {130, "CConsoleFrame", "CConsoleView", [] { return static_cast<QWidget*>(new CConsoleView); },
       [](QWidget* view) -> CViewFrame* { return new CConsoleFrame(view); }},
      {132, "CEventFrame", "CEventView", [] { return MakeEmptyFormView("CEventView", QSize(518, 340)); },
       [](QWidget* view) -> CViewFrame* { return new CEventFrame(view); }},
      {132, "CPushFrame", "CPush_Notify", [] { return MakeEmptyFormView("CPush_Notify", QSize(518, 120)); },
       [](QWidget* view) -> CViewFrame* { return new CPushFrame(view); }},
      {132, "CHistoryFrame", "CHistoryLaunchS", [] { return MakeEmptyFormView("CHistoryLaunchS", QSize(500, 130)); },
       [](QWidget* view) -> CViewFrame* { return new CHistoryFrame(view); }},
  };
  return templates;
}
