#pragma once
// Unit main: the program's one window.

#include "platform/widgets/Form.h"
#include "ui_main.h"

#include <string>

namespace app {

class TForm1 : public platform::TForm, public Ui::TForm1 {
    Q_OBJECT

public:
    // Builds the controls from the stored layout, then runs FormCreate.
    explicit TForm1(QWidget* owner = nullptr);

    // Bound by name from the stored layout.
public slots:
    void FormCreate();
    void btn_okClick();
    void btn_cancelClick();
    void Label7Click();

public:
    std::string BaseDir;
};

// The one instance of the window.
extern TForm1* Form1;

} // namespace app
