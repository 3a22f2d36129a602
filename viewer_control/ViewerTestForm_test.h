#pragma once
// A form for the viewer tests: a window with its controller and one in-memory viewer of a known
// size in a known font, shown (offscreen or on the test's X server) and focused.

#include "MemoryViewer_test.h"

#include "OvcController.h"

#include <QApplication>
#include <QFont>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

class TViewerTestForm {
public:
    // A client of 20 rows and 40 columns in the test font unless asked otherwise.
    explicit TViewerTestForm(int rows = 20, int cols = 40, bool show = true)
    {
        form_.setObjectName(QStringLiteral("TestForm"));
        controller_ = new TOvcController(&form_);
        viewer_ = new TMemoryViewer(&form_);
        viewer_->setObjectName(QStringLiteral("HexView1"));
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(13);
        viewer_->SetFixedFont(font);
        viewer_->SetBorderStyle(TBorderStyle::bsNone);
        if (show) {
            form_.resize(800, 700);
            form_.show();
            QApplication::processEvents();
            SizeClient(rows, cols);
            form_.activateWindow();
            viewer_->setFocus();
            (void)QTest::qWaitForWindowActive(&form_);
            QApplication::processEvents();
        }
    }

    // Sizes the viewer so that its client holds exactly rows x cols cells (with both bars shown
    // when the content needs them, which the caller sets up first).
    void SizeClient(int rows, int cols)
    {
        for (int pass = 0; pass < 3; ++pass) {
            QWidget* client = viewer_->ClientWidget();
            const int frameW = viewer_->width() - client->width();
            const int frameH = viewer_->height() - client->height();
            viewer_->setGeometry(0, 0, frameW + 16 + cols * viewer_->GetCharWidth(),
                                 frameH + rows * viewer_->GetRowHeight());
            QApplication::processEvents();
        }
    }

    // New content, then the client sized again so that it keeps rows x cols with the bars that
    // the content shows.
    void Load(std::vector<std::string> lines, bool countKnown = true, int rows = 20, int cols = 40)
    {
        viewer_->SetLines(std::move(lines), countKnown);
        QApplication::processEvents();
        SizeClient(rows, cols);
    }

    QWidget& Form() { return form_; }
    TMemoryViewer& Viewer() { return *viewer_; }
    TOvcController& Controller() { return *controller_; }

private:
    QWidget form_;
    TOvcController* controller_;
    TMemoryViewer* viewer_;
};
