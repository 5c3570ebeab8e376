// The dialogs dialog_gallery can show, by name.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

std::unique_ptr<QWidget> MakeGalleryDialog(const std::string& name, int page);
