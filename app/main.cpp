#include "app/main.h"

#include "app/Settings.h"
#include "controls/IntEdit.h"
#include "platform/core/Directory.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/ErrorHandler.h"
#include "platform/widgets/Shell.h"
#include "series/BaseDir.h"
#include "series/Series.h"

#include <functional>
#include <initializer_list>
#include <string_view>

namespace app {

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* owner) : platform::TForm(owner) {
    setupUi(this);
    Label6->SetCaption(app::CreditText);
    Label7->SetCaption(app::ContactAddress);
    Loaded();
}

void TForm1::FormCreate() {
    platform::RunHandler([this] {
        BaseDir.clear();
        SetCaption(platform::ApplicationTitle());
        BaseDir = series::BaseDirFromArgs(platform::Arguments());
    });
}

void TForm1::btn_okClick() {
    platform::RunHandler([this] {
        // Enter does not move the focus, so digits still being typed into the focused field
        // are committed here, as leaving it would; a bad number there ends the handler before
        // anything runs. A field already left had its commit then, and keeps what it has.
        for (controls::TIntEdit* edit : {ie_start, ie_end, ie_dpl})
            if (focusWidget() == edit)
                edit->EditExit(edit);

        series::SeriesRequest request;
        request.BaseDir = BaseDir;
        request.BaseName = edt_name->Text();
        request.Extension = edt_ext->Text();
        request.First = ie_start->Position();
        request.Last = ie_end->Position();
        request.Digits = ie_dpl->Position();
        request.Placement = RadioGroup1->ItemIndex();
        const platform::DirectoryMaker makeDirectory(request.BaseDir);
        const auto showError = [](std::string_view text) { platform::ShowErrorDialog(text); };
        series::CreateSeries(request, {std::cref(makeDirectory), showError});
        close();
    });
}

void TForm1::btn_cancelClick() {
    platform::RunHandler([] { platform::Terminate(); });
}

void TForm1::Label7Click() {
    platform::RunHandler([] {
        // Whether a mail program took it or not, the window stays as it is.
        static_cast<void>(
            platform::ShellOpen(std::string("MAILTO:") + std::string(app::ContactAddress)));
    });
}

} // namespace app
