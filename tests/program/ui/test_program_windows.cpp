// The windows a program opens and the records that find them are the program's own: a program
// that ends takes them along, and the program in force after it starts without them. A second
// program made inside a test stands for the one after it in the same process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

#include "core_fixture.h"
#include "program/core/pictures/canvas_memdc.h"
#include "program/core/startup/service_window.h"
#include "program/core/windows/form_members.h"
#include "program/core/windows/input_box.h"
#include "program/core/windows/msgbox_frm.h"
#include "program/core/windows/progress_frm.h"
#include "program/core/windows/tip_frm.h"
#include "program/ui/password_dialog.h"
#include "program/ui/text_window.h"
#include "program/ui/window_ops_qt.h"
#include "test_program.h"

namespace {

class ProgramWindows : public core_test::CoreTest {};

QWidget* topLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name) return w;
    }
    return nullptr;
}

TEST_F(ProgramWindows, GoWithTheProgramThatOpenedThemAndTheNextStartsWithoutThem) {
    std::vector<std::pair<std::string, QPointer<QObject>>> opened;
    QWidget outlives;  // a window of the process that the program gave members to
    {
        const program_test::TestProgram program;
        yov::ShowTextWindowFor({0, 0, 6000, 4500, u"a text", u"Text", 0, {}});
        ASSERT_EQ(yov::openTextWindows().size(), 1u);
        opened.emplace_back("text window", yov::openTextWindows().back());
        yov::ShowGetPasswordModeless();
        opened.emplace_back("password question", topLevel(QStringLiteral("GetPwFrm")));
        opened.emplace_back("message box", yov::msgBoxForm());
        opened.emplace_back("input box", yov::inputBoxForm());
        opened.emplace_back("tip", yov::tipForm());
        opened.emplace_back("progress window", yov::progressForm());
        opened.emplace_back("service window", &yov::LoadServiceWindow());
        opened.emplace_back("window operations", &yov::windowOps());
        yov::SetFormMembers(&outlives, {[](int16_t&, int32_t&, int32_t&, int32_t&, int32_t&) { return true; }, {}});
        yov::CreateScratchDC(20, 10);
        for (const auto& [name, object] : opened) ASSERT_FALSE(object.isNull()) << name;
    }
    for (const auto& [name, object] : opened) EXPECT_TRUE(object.isNull()) << name << " outlived its program";
    EXPECT_TRUE(yov::openTextWindows().empty());
    EXPECT_FALSE(yov::HasFormMembers(&outlives));
    EXPECT_FALSE(yov::ScratchDC().dc);
}

}  // namespace
