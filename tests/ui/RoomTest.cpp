// The main window in the room the desktop really gives it: the layout is centred in that room
// (not in a screen the desktop reports in other units), and where the client area it is given
// is smaller than the layout, every control stays inside it, in its order, at its size.

#include "GameFixture.h"

#include <QRect>
#include <QWidget>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct RoomCase {
    const char* name;
    int screenWidth, screenHeight;
    int roomWidth, roomHeight; // 0 x 0: the screen, as on X11
    QMargins frame;            // the desktop's frame (Qt's own on Wayland)
    std::optional<std::pair<int, int>> moved; // how far every control moved, where the layout fits
    // How far controls may come over each other where the layout's gaps cannot take it in.
    enum Overlaps {
        AsDesigned,        // overlap no more than in the design
        OnPicturesOrPanels, // a control may come over a picture or a panel drawn before it, nothing else
        Any,               // too little room for the layout: only on the screen, in order
    } overlaps;
};

std::ostream& operator<<(std::ostream& out, const RoomCase& c) { return out << c.name; }

const QMargins qtFrame(3, 30, 3, 3); // Qt's own title bar on weston and mutter

const RoomCase rooms[] = {
    {"Plain640x480", 640, 480, 0, 0, QMargins(), std::pair(0, 0), RoomCase::AsDesigned},
    {"Screen800x600", 800, 600, 0, 0, QMargins(), std::pair(80, 60), RoomCase::AsDesigned},
    {"Screen1920x1080", 1920, 1080, 0, 0, QMargins(), std::pair(640, 300), RoomCase::AsDesigned},
    // mutter at a scale of 2 without its scaled framebuffer: the screen is 3840 x 2160, the
    // window is given 1920 x 1048 under the top bar.
    {"MutterScale2", 3840, 2160, 1920, 1048, qtFrame, std::pair(640, 284), RoomCase::AsDesigned},
    // kwin's own title bar is outside the room it gives.
    {"KwinServerFrame", 1920, 1080, 1920, 1051, QMargins(), std::pair(640, 285), RoomCase::AsDesigned},
    // GNOME's top bar leaves 640 x 448, Qt's title bar takes 30 of it: a client area of 634 x 415.
    {"Gnome640x448", 640, 480, 640, 448, qtFrame, std::nullopt, RoomCase::AsDesigned},
    {"Framed640x480", 640, 480, 0, 0, QMargins(1, 28, 1, 4), std::nullopt, RoomCase::AsDesigned},
    // Plasma's panel and kwin's own title bar leave a client area of 640 x 407.
    {"Plasma640x480", 640, 480, 640, 407, QMargins(), std::nullopt, RoomCase::OnPicturesOrPanels},
    {"Tiny320x240", 640, 480, 320, 240, qtFrame, std::nullopt, RoomCase::Any},
};

class RoomTest : public GameFixture, public ::testing::WithParamInterface<RoomCase> {};

std::vector<vcl::TControl*> Controls()
{
    std::vector<vcl::TControl*> controls;
    for (int i = 0; i < Form1->ComponentCount; ++i) {
        if (auto* control = dynamic_cast<vcl::TControl*>(Form1->Components[i]); control && !dynamic_cast<vcl::TTimer*>(control))
            controls.push_back(control);
    }
    return controls;
}

} // namespace

TEST_P(RoomTest, EveryControlLiesInsideTheClientAreaInItsOrder)
{
    const RoomCase& c = GetParam();
    // The designed places, as on a plain 640 x 480 screen.
    Start(640, 480);
    std::vector<QRect> designed;
    for (vcl::TControl* control : Controls())
        designed.push_back(control->Widget()->geometry());
    app.reset();
    Form1 = nullptr;
    shufflemessage = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;

    h.SetDesktopFrame(c.frame);
    if (c.roomWidth > 0)
        h.SetRoom(c.roomWidth, c.roomHeight);
    Start(c.screenWidth, c.screenHeight);
    const QRect client(QPoint(0, 0), Form1->Widget()->size());
    const std::vector<vcl::TControl*> controls = Controls();
    ASSERT_EQ(controls.size(), designed.size());
    // A panel, which controls made after it lie on, needs to be shown only as far as they reach.
    std::vector<QRect> onPanel(controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            if (designed[i].contains(designed[j]))
                onPanel[i] |= controls[j]->Widget()->geometry();
        }
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QRect place = controls[i]->Widget()->geometry();
        EXPECT_EQ(place.size(), designed[i].size()) << controls[i]->Name();
        const QRect onIt = onPanel[i];
        QRect shown = place;
        if (!onIt.isNull()) {
            shown.setRight(std::max(place.left(), onIt.right()));
            shown.setBottom(std::max(place.top(), onIt.bottom()));
        }
        if (shown.width() <= client.width() && shown.height() <= client.height()) {
            EXPECT_TRUE(client.contains(shown)) << controls[i]->Name() << " at " << place.x() << "," << place.y();
        }
        if (c.moved) {
            EXPECT_EQ(place.topLeft(), designed[i].topLeft() + QPoint(c.moved->first, c.moved->second))
                << controls[i]->Name();
        }
        // Controls keep their order where one lies above or beside the other; controls that
        // overlapped in the design overlap no more than they did, and those that lay clear of
        // each other still do.
        for (std::size_t j = 0; j < controls.size(); ++j) {
            if (i == j)
                continue;
            const QRect other = controls[j]->Widget()->geometry();
            const bool acrossX = designed[i].left() <= designed[j].right() && designed[j].left() <= designed[i].right();
            const bool acrossY = designed[i].top() <= designed[j].bottom() && designed[j].top() <= designed[i].bottom();
            if (acrossX && designed[i].y() < designed[j].y()) {
                EXPECT_LE(place.y(), other.y()) << controls[i]->Name() << " above " << controls[j]->Name();
            }
            if (acrossY && designed[i].x() < designed[j].x()) {
                EXPECT_LE(place.x(), other.x()) << controls[i]->Name() << " left of " << controls[j]->Name();
            }
            // Of two controls, the one made first is drawn under the other.
            const std::size_t lower = std::min(i, j);
            const bool under = !onPanel[lower].isNull() || dynamic_cast<vcl::TImage*>(controls[lower]);
            if (c.overlaps == RoomCase::Any || (c.overlaps == RoomCase::OnPicturesOrPanels && under))
                continue;
            const QRect was = designed[i].intersected(designed[j]);
            const QRect now = place.intersected(other);
            EXPECT_LE(now.height() * now.width(), std::max(0, was.height() * was.width()) + 0)
                << controls[i]->Name() << " over " << controls[j]->Name() << ": " << now.width() << "x"
                << now.height();
        }
    }
    // The score dialog stands level with the recall panel as adapted.
    EXPECT_EQ(Form4->Top(), Form1->Label4->Top());
}

INSTANTIATE_TEST_SUITE_P(Rooms, RoomTest, ::testing::ValuesIn(rooms),
                         [](const ::testing::TestParamInfo<RoomCase>& info) { return std::string(info.param.name); });

TEST_F(GameFixture, MutterScale2ScalesTheWindowByTheRoomNotTheScreen)
{
    h.SetRoom(1920, 1048);
    Start(3840, 2160);
    EXPECT_EQ(Form1->Width(), 1944);  // 1920 / 640 x 648
    EXPECT_EQ(Form1->Height(), 1065); // 1048 / 480 x 488, the fraction dropped
    EXPECT_EQ(Form1->Label4->Top(), 333 + 284);
}
