#pragma once

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace platform {

// The application title, held for the application's own window; reads back at most
// 255 characters.
void SetApplicationTitle(std::string_view title);
std::string ApplicationTitle();

// The program's command-line arguments after the program path, kept from the start
// (QApplication takes its own options out of argv).
void SetArguments(std::vector<std::string> arguments);
const std::vector<std::string>& Arguments();

// The application's main form: the first one made by CreateForm (platform/widgets/Form.h).
// Held here as a plain widget, so that the boxes reach it without standing on the form;
// cleared when that form goes.
QWidget* MainForm();
void SetMainForm(QWidget* form);

// Posts the quit request and returns at once; the message loop ends when it takes it.
void Terminate();

} // namespace platform
