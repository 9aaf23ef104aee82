// Pictures of the four windows as the player first sees them, written as PNG files for a person
// to look at, with a few of their designed pixels checked: the colours of the main window, its
// marks, banner and digits, the flash bar, the help heading and the score dialog; and the
// windows' icon.

#include "GameFixture.h"
#include "pictures/mnemox128.xpm"
#include "pictures/mnemox256.xpm"
#include "pictures/mnemox32.xpm"
#include "pictures/mnemox48.xpm"
#include "pictures/mnemox64.xpm"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace vcl;

// Takes the picture of the form's client area, writes it as <name>.png and reads it back.
QImage Picture(const TForm* form, const std::string& name)
{
    std::filesystem::create_directories(MNEMOX_PICTURE_DIR);
    const std::string path = std::string(MNEMOX_PICTURE_DIR) + "/" + name + ".png";
    EXPECT_TRUE(harness::Harness::SavePicture(form->Widget(), path)) << path;
    QImage image(QString::fromStdString(path));
    EXPECT_FALSE(image.isNull()) << path;
    return image.convertToFormat(QImage::Format_RGB32);
}

QRgb Rgb(TColor color) { return ToQColor(color).rgb(); }

// The colour of one pixel, as $00BBGGRR for readable failures.
unsigned At(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return static_cast<unsigned>(qRed(p) | qGreen(p) << 8 | qBlue(p) << 16);
}

// How many pixels of the area have exactly the colour.
int Count(const QImage& image, const QRect& area, TColor color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (Rgb(color) & 0xFFFFFF);
    return count;
}

QRect Box(const TControl* control) { return {control->Left, control->Top, control->Width, control->Height}; }

// A label showing text on its colour: the colour fills most of its box, and the text colour is
// there too.
void ExpectTextOnBar(const QImage& image, const TLabel* label, TColor bar, TColor text)
{
    const QRect box = Box(label);
    const int area = box.width() * box.height();
    EXPECT_GT(Count(image, box, bar), area / 2) << label->Name();
    EXPECT_GT(Count(image, box, text), 0) << label->Name();
}

class PictureTest : public GameTest {};

} // namespace

TEST_F(PictureTest, MainWindowAtStart)
{
    QImage image;
    h.Do("picture", [&] { image = Picture(Form1, "Form1"); });
    h.Play();
    ASSERT_EQ(image.size(), QSize(640, 460)); // the client area of 648 x 488

    // The window's gray, also where the hidden recall panel would be.
    EXPECT_EQ(At(image, 5, 5), clGray);
    EXPECT_EQ(At(image, 320, 440), clGray);

    // Row 2's mark is lime all over, its top rows over the bottom of the digit's box.
    EXPECT_EQ(Count(image, Box(Form1->Label6), clLime), 49 * 17);
    // The digit 3 in navy on silver at the top left of its box; the rest of the box is not
    // painted and shows the window.
    const QRect digit(Form1->Image3->Left, Form1->Image3->Top, 50, 49); // above the mark
    EXPECT_GT(Count(image, digit, clNavy), 100);
    EXPECT_GT(Count(image, digit, clSilver), 1000);
    EXPECT_EQ(At(image, 38 + 54, 175 + 20), clGray);
    // The banner: yellow text on blue.
    ExpectTextOnBar(image, Form1->Label9, clBlue, clYellow);
    // The green notice with its white text.
    ExpectTextOnBar(image, Form1->Label10, clGreen, clWhite);
    // The row-2 line of lime hyphens reaches into the last hyphen's 4 pixels of its box.
    const QRect line = Box(Form1->Label2);
    EXPECT_GT(Count(image, QRect(line.right() - 3, line.top(), 4, line.height()), clLime), 0);
    EXPECT_EQ(Count(image, QRect(line.right() + 1, line.top(), 8, line.height()), clLime), 0);
}

// The windows' icon holds every drawing of the motif, each at the size it was drawn for, so that a
// desktop shows a crisp one at any size instead of scaling the smallest up.
TEST_F(PictureTest, WindowIconHasEveryDrawing)
{
    const struct {
        int size;
        const char* const* xpm;
    } drawings[] = {{32, mnemox32_xpm}, {48, mnemox48_xpm}, {64, mnemox64_xpm}, {128, mnemox128_xpm},
                    {256, mnemox256_xpm}};
    const QIcon icon = Form1->Widget()->windowIcon();
    std::vector<std::string> expected, available;
    for (const auto& d : drawings)
        expected.push_back(std::to_string(d.size) + "x" + std::to_string(d.size));
    for (const QSize& size : icon.availableSizes())
        available.push_back(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    EXPECT_EQ(available, expected);
    for (const auto& d : drawings) {
        const QImage drawn = QPixmap(d.xpm).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage shown = icon.pixmap(QSize(d.size, d.size)).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(shown == drawn) << "the icon at " << d.size << " x " << d.size << " is not its own drawing";
    }
}

TEST_F(PictureTest, FlashDialogWithTheCallersText)
{
    QImage image;
    h.Do("flash",
         [] {
             shufflemessage->Label1->Caption = "Shuffling Words";
             shufflemessage->Label1->Color = clBlue;
             shufflemessage->ShowModal();
         })
        .In(shufflemessage)
        .Do("picture", [&] { image = Picture(shufflemessage, "shufflemessage"); });
    h.Play();
    ASSERT_EQ(image.size(), QSize(427, 77));
    ExpectTextOnBar(image, shufflemessage->Label1, clBlue, clWhite);
    // White margins round the bar: 13 left, 14 top, 18 right, 12 bottom.
    EXPECT_EQ(At(image, 12, 40), clWhite);
    EXPECT_EQ(At(image, 13, 40), clBlue);
    EXPECT_EQ(At(image, 200, 13), clWhite);
    EXPECT_EQ(At(image, 200, 14), clBlue);
    EXPECT_EQ(At(image, 408, 60), clBlue);
    EXPECT_EQ(At(image, 409, 60), clWhite);
    EXPECT_EQ(At(image, 300, 64), clBlue);
    EXPECT_EQ(At(image, 300, 65), clWhite);
}

TEST_F(PictureTest, HelpDialog)
{
    QImage image;
    h.Click(Form1->Button6)
        .In(Form3)
        .Do("picture", [&] { image = Picture(Form3, "Form3"); })
        .In(Form3)
        .Click(Form3->Button1);
    h.Play();
    ASSERT_EQ(image.size(), QSize(504, 310));
    // The heading: white on a blue box the size of its text.
    ExpectTextOnBar(image, Form3->Label1, clBlue, clWhite);
    EXPECT_EQ(At(image, Form3->Label1->Left + Form3->Label1->Width, 30), 0xFFFFFFu);
    // The dialog's own white round the text box.
    EXPECT_EQ(At(image, 5, 300), 0xFFFFFFu);
    EXPECT_EQ(At(image, 495, 300), 0xFFFFFFu);
}

TEST_F(PictureTest, ScoreDialog)
{
    QImage image;
    h.Do("score",
         [] {
             GameState.correctCount = 3;
             Form4->ShowModal();
         })
        .In(Form4)
        .Do("picture", [&] { image = Picture(Form4, "Form4"); })
        .In(Form4)
        .Press(Qt::Key_Return);
    h.Play();
    ASSERT_EQ(image.size(), QSize(427, 92));
    EXPECT_EQ(Form4->Label1->Caption(), "75% correct");
    // Black text on the white label, on the white dialog.
    const QRect label = Box(Form4->Label1);
    EXPECT_GT(Count(image, label, clWhite), label.width() * label.height() / 2);
    EXPECT_GT(Count(image, label, clBlack), 0);
    EXPECT_EQ(At(image, 5, 5), clWhite);
    EXPECT_EQ(At(image, 420, 88), clWhite);
    EXPECT_EQ(At(image, 400, 20), clWhite);
}
