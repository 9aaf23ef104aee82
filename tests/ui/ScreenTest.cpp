// The main window's one-time fit to the screen at start-up: the outer size scales with the
// screen, every control moves by half the extra screen size (fractions dropped) while Button1
// has its designed width, and the score dialog takes the recall panel's adapted Top.

#include "GameFixture.h"

#include <iterator>
#include <ostream>
#include <string>

namespace {

// Where each control of the main window stands on the 640 x 480 screen, in creation order.
struct Place {
    const char* name;
    int left, top;
};
constexpr Place designed[] = {
    {"Image1", 38, 7},          {"Image2", 38, 95},        {"Image3", 38, 175},    {"Image4", 38, 263},
    {"Label1", 11, 80},         {"Label2", 11, 160},       {"Label3", 11, 248},    {"Label4", 11, 333},
    {"Label5", 40, 54},         {"Label6", 39, 142},       {"Label7", 40, 224},    {"Label8", 36, 310},
    {"questionlabel", 112, 376}, {"Label9", 120, 292},     {"Image5", 40, 350},    {"Image6", 448, 30},
    {"Label10", 344, 128},      {"Button1", 102, 43},      {"Button2", 174, 123},  {"Button3", 302, 203},
    {"Button4", 462, 291},      {"Edit1", 102, 7},         {"Edit2", 102, 95},     {"Edit3", 110, 175},
    {"Edit4", 102, 263},        {"RadioButton1", 208, 334}, {"RadioButton2", 208, 350}, {"Button5", 428, 374},
    {"Edit5", 36, 410},         {"Button6", 508, 46},
};

struct ScreenCase {
    int width, height;           // the screen
    int outerWidth, outerHeight; // Form1 afterwards
    int right, down;             // how far every control moved
};

std::ostream& operator<<(std::ostream& out, const ScreenCase& c) { return out << c.width << "x" << c.height; }

std::string ScreenName(const ::testing::TestParamInfo<ScreenCase>& info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

const ScreenCase screens[] = {
    {640, 480, 648, 488, 0, 0}, // the score dialog at Top 333
    {640, 350, 648, 488, 0, 0}, // width 640: nothing changes, whatever the height
    {800, 600, 810, 610, 80, 60}, // the recall panel and the score dialog at Top 393
    {1024, 768, 1036, 780, 192, 144}, // 1036.8 x 780.8 drop their fractions
    {1280, 1024, 1296, 1041, 320, 272},
    {600, 450, 607, 457, -20, -15},
    {639, 479, 646, 486, 0, 0}, // half of -1 truncates to 0
};

// Checks every control of Form1 against its designed place moved by (right, down).
void ExpectControlsMovedBy(int right, int down)
{
    constexpr int controls = static_cast<int>(std::size(designed));
    ASSERT_EQ(Form1->ComponentCount, controls + 1);
    for (int i = 0; i < controls; ++i) {
        const Place& place = designed[i];
        const auto* control = dynamic_cast<const vcl::TControl*>(Form1->Components[i]);
        ASSERT_NE(control, nullptr) << place.name;
        EXPECT_EQ(control->Name(), place.name);
        EXPECT_EQ(control->Left(), place.left + right) << place.name;
        EXPECT_EQ(control->Top(), place.top + down) << place.name;
    }
    // The timer has no place; the walk passes it by and leaves it as it was.
    EXPECT_EQ(Form1->Components[controls], Form1->Timer1);
    EXPECT_EQ(Form1->Timer1->Interval(), 1);
    EXPECT_FALSE(Form1->Timer1->Enabled());
    EXPECT_FALSE(Form1->Timer1->Running());
}

// Only the main window adapts; the dialogs keep their places on every screen, and the score
// dialog stands level with the adapted recall panel.
void ExpectDialogPlaces(int down)
{
    EXPECT_EQ(shufflemessage->Left(), 103);
    EXPECT_EQ(shufflemessage->Top(), 199);
    EXPECT_EQ(Form3->Left(), 58);
    EXPECT_EQ(Form3->Top(), 86);
    EXPECT_EQ(Form4->Left(), 81);
    EXPECT_EQ(Form4->Top(), 333 + down);
    EXPECT_EQ(Form4->Top(), Form1->Label4->Top());
}

class StartUpTest : public GameFixture {};
class ScreenTest : public GameFixture, public ::testing::WithParamInterface<ScreenCase> {};

// A main window whose controls the platform has rescaled while loading it, as under a larger
// system font (text height 20 instead of 16): Button1 is no longer 147 wide when FormCreate runs.
class TRescaledForm1 : public TForm1 {
public:
    explicit TRescaledForm1(vcl::TComponent* owner) : TForm1(owner)
    {
        Form1 = this; // the reference is set before the creation handler runs
        Button1->Width = 147 * 20 / 16;
    }
};

class RescaledScreenTest : public ScreenTest {
protected:
    void StartRescaled(int screenWidth, int screenHeight)
    {
        h.SetScreenSize(screenWidth, screenHeight);
        app = std::make_unique<vcl::TApplication>();
        app->Title = "Mnemox";
        TRescaledForm1* main = nullptr;
        app->CreateForm(main);
        ASSERT_EQ(Form1, main);
        app->CreateForm(shufflemessage);
        app->CreateForm(Form3);
        app->CreateForm(Form4);
        Form1->Visible = true;
    }
};

} // namespace

TEST_P(ScreenTest, MainWindowScalesAndItsLayoutStandsCentred)
{
    const ScreenCase& c = GetParam();
    Start(c.width, c.height);
    EXPECT_EQ(Form1->Width(), c.outerWidth);
    EXPECT_EQ(Form1->Height(), c.outerHeight);
    EXPECT_EQ(Form1->Left(), -4);
    EXPECT_EQ(Form1->Top(), -4);
    EXPECT_EQ(Form1->Button1->Width(), 147);
    ExpectControlsMovedBy(c.right, c.down);
    ExpectDialogPlaces(c.down);
}

TEST_P(RescaledScreenTest, OuterSizeStillScalesButNoControlMoves)
{
    const ScreenCase& c = GetParam();
    StartRescaled(c.width, c.height);
    EXPECT_EQ(Form1->Width(), c.outerWidth);
    EXPECT_EQ(Form1->Height(), c.outerHeight);
    EXPECT_EQ(Form1->Button1->Width(), 183);
    ExpectControlsMovedBy(0, 0);
    ExpectDialogPlaces(0);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenTest, ::testing::ValuesIn(screens), ScreenName);
INSTANTIATE_TEST_SUITE_P(Screens, RescaledScreenTest, ::testing::ValuesIn(screens), ScreenName);

TEST_F(StartUpTest, ClearsOnlyTheTwoFlagsOfTheGameState)
{
    GameState.playing = true;
    GameState.suppressReset = true;
    GameState.currentNumber = 3;
    GameState.correctCount = 2;
    Start(800, 600);
    EXPECT_FALSE(GameState.playing);
    EXPECT_FALSE(GameState.suppressReset);
    EXPECT_EQ(GameState.currentNumber, 3);
    EXPECT_EQ(GameState.correctCount, 2);
}
