// The floor: what the program builds at start-up, as bare Qt widgets: the main window's 31
// components and the three dialogs that stay hidden until called (the flash, the help with its
// instructions, the score), at the same places, with the same texts, colours, fonts and
// pictures, in the same style and palette, and nothing else: no window layer, no handlers
// beyond opening the first row. What it costs to start, to hold and to idle is what Qt itself
// costs for these windows.

#include "../ui/pictures/arrow.xpm"
#include "../ui/pictures/digit1.xpm"
#include "../ui/pictures/digit2.xpm"
#include "../ui/pictures/digit3.xpm"
#include "../ui/pictures/digit4.xpm"
#include "../ui/pictures/mnemox128.xpm"
#include "../ui/pictures/mnemox256.xpm"
#include "../ui/pictures/mnemox32.xpm"
#include "../ui/pictures/mnemox48.xpm"
#include "../ui/pictures/mnemox64.xpm"
#include "../ui/pictures/question.xpm"
#include "../ui/Instructions.h"
#include "../vcl/ClassicPalette.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

// Image, Label, Button, Edit and Radio each make one child of the window they are given, place it
// in absolute pixels and return a plain pointer; Dialog returns an owning one. main first sets the
// style, palette, font and icon for the whole application, then builds the main window and the
// dialogs from literal geometry, and shows only the main window before it enters the event loop.
// Parents delete their children, so the returned raw pointers must not be deleted by the caller.
// The windows are declared after the application object, so they are destroyed before it.
const QColor gray(0x80, 0x80, 0x80), black(0, 0, 0), lime(0, 0xFF, 0), navy(0, 0, 0x80), purple(0x80, 0, 0x80),
    blue(0, 0, 0xFF), yellow(0xFF, 0xFF, 0), green(0, 0x80, 0), white(0xFF, 0xFF, 0xFF);

// The size is in pixels, not points, so that the text keeps its height at any screen resolution
// and still fits the fixed geometry. The style hint steers the substitute if the family is not
// installed.
QFont Font(int pixels, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Starts from the widget's own palette and replaces four roles in every colour group, so the
// others, such as the bevel shades, stay as the application palette has them.
void Colours(QWidget* widget, const QColor& background, const QColor& text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Button, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    widget->setPalette(palette);
    // A child widget normally lets its parent show through; without this the labels with empty
    // text would not appear as coloured bars.
    widget->setAutoFillBackground(true);
}

// The picture is drawn unscaled from the top left corner: the geometry clips a larger one and
// leaves space round a smaller one. A QPixmap needs the application object to exist already.
QLabel* Image(QWidget* window, int x, int y, int w, int h, const char* const* xpm, bool visible = true)
{
    auto* image = new QLabel(window);
    image->setPixmap(QPixmap(xpm));
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setGeometry(x, y, w, h);
    // On a child of a window not yet shown, true only lets it appear together with the window;
    // false is remembered, so showing the window leaves it hidden.
    image->setVisible(visible);
    return image;
}

QLabel* Label(QWidget* window, int x, int y, int w, int h, const QString& text, const QColor& background,
              const QColor& colour, const QFont& font, bool visible = true)
{
    auto* label = new QLabel(text, window);
    // By default QLabel guesses whether a text is rich text; this shows it literally, whatever it
    // holds.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(font);
    Colours(label, background, colour);
    label->setGeometry(x, y, w, h);
    label->setVisible(visible);
    return label;
}

QPushButton* Button(QWidget* window, int x, int y, int w, int h, const QString& text, bool visible = true)
{
    auto* button = new QPushButton(text, window);
    button->setGeometry(x, y, w, h);
    button->setVisible(visible);
    return button;
}

QLineEdit* Edit(QWidget* window, int x, int y, int w, int h)
{
    auto* edit = new QLineEdit(window);
    edit->setMaxLength(80);
    edit->setGeometry(x, y, w, h);
    edit->setVisible(false);
    return edit;
}

// Radio buttons with the same parent exclude one another, so the two made in main form one group
// without a QButtonGroup: checking one clears the other.
QRadioButton* Radio(QWidget* window, int x, int y, int w, int h, const QString& text, const QColor& background, bool checked)
{
    auto* radio = new QRadioButton(text, window);
    radio->setFont(Font(16, true));
    Colours(radio, background, black);
    radio->setGeometry(x, y, w, h);
    radio->setChecked(checked);
    return radio;
}

// A fixed-size dialog with a caption bar and a Close button, hidden, at its client place.
std::unique_ptr<QWidget> Dialog(int x, int y, int w, int h, const QString& title, const QColor& background)
{
    // No parent makes it a window of its own, which the unique_ptr must delete. The hints name the
    // caption parts wanted, which leaves out minimize and maximize buttons.
    auto dialog = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(title);
    Colours(dialog.get(), background, black);
    dialog->setFixedSize(w, h);
    dialog->setGeometry(x, y, w, h);
    return dialog;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The style comes before the palette, so that the palette set next is the one in force;
    // QApplication takes ownership of the style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    QApplication::setPalette(vcl::ClassicPalette());
    QApplication::setFont(Font(13, false));
    QIcon icon;
    for (const char* const* xpm : {mnemox32_xpm, mnemox48_xpm, mnemox64_xpm, mnemox128_xpm, mnemox256_xpm})
        icon.addPixmap(QPixmap(xpm));
    QApplication::setWindowIcon(icon);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Mnemox"));
    Colours(&window, gray, black);
    window.setGeometry(0, 20, 640, 460);

    Image(&window, 38, 7, 59, 50, digit1_xpm);
    Image(&window, 38, 95, 59, 50, digit2_xpm);
    Image(&window, 38, 175, 59, 50, digit3_xpm);
    Image(&window, 38, 263, 59, 50, digit4_xpm);
    // The three dashed lines allow 4 pixels a dash: 147 dashes in 588, 150 in 600, 152 in 608.
    Label(&window, 11, 80, 588, 16, QString(147, '-'), gray, black, Font(13, false));
    Label(&window, 11, 160, 600, 16, QString(150, '-'), gray, lime, Font(13, true));
    Label(&window, 11, 248, 608, 16, QString(152, '-'), gray, navy, Font(13, true));
    // Siblings made later lie on top, so this panel must be made before the question label, the
    // radio buttons and the answer box that share its area, or it would cover them when shown.
    Label(&window, 11, 333, 622, 124, QString(), purple, black, Font(13, false), false);
    Label(&window, 40, 54, 49, 17, QString(), black, black, Font(13, false));
    Label(&window, 39, 142, 49, 17, QString(), lime, black, Font(13, false));
    Label(&window, 40, 224, 49, 17, QString(), navy, black, Font(13, false));
    Label(&window, 36, 310, 53, 16, QString(), purple, black, Font(13, false));
    Label(&window, 112, 376, 129, 31, QStringLiteral("questionlabel"), lime, black, Font(20, true), false);
    Label(&window, 120, 292, 321, 20, QStringLiteral("Enter Four Sentences      Then Click Go"), blue, yellow, Font(16, true));
    Image(&window, 40, 350, 57, 59, question_xpm, false);
    Image(&window, 448, 30, 57, 51, arrow_xpm);
    Label(&window, 344, 128, 273, 33, QStringLiteral("Bramblewood Games  www.example.com"), green, white, Font(13, true));

    QPushButton* button1 = Button(&window, 102, 43, 147, 33, QStringLiteral("Click Me"));
    Button(&window, 174, 123, 139, 33, QStringLiteral("Click Me"));
    Button(&window, 302, 203, 139, 33, QStringLiteral("Click Me"));
    Button(&window, 462, 291, 147, 33, QStringLiteral("Click Me"));
    QLineEdit* edit1 = Edit(&window, 102, 7, 523, 24);
    Edit(&window, 102, 95, 515, 24);
    Edit(&window, 110, 175, 515, 24);
    Edit(&window, 102, 263, 515, 24);
    Radio(&window, 208, 334, 201, 17, QStringLiteral("Enter Four Sentences"), yellow, true);
    Radio(&window, 208, 350, 201, 19, QStringLiteral("Go"), lime, false);
    Button(&window, 428, 374, 109, 33, QStringLiteral("Enter Match"), false)->setDefault(true);
    Edit(&window, 36, 410, 573, 24);
    Button(&window, 508, 46, 89, 33, QStringLiteral("Help"));
    QTimer timer;
    timer.setInterval(1);

    // The flash: its bar, and its timer.
    const QColor red(0xFF, 0, 0);
    auto flash = Dialog(107, 223, 427, 77, QStringLiteral(" "), white);
    Label(flash.get(), 13, 14, 396, 51, QStringLiteral("Shuffling sentences"), red, white, Font(31, true));
    QTimer flashTimer;
    flashTimer.setInterval(1200);

    // The help: its heading, the instructions, its Exit button.
    auto help = Dialog(62, 110, 504, 310, QStringLiteral("Help"), white);
    Label(help.get(), 22, 16, 104, 29, QStringLiteral("MNEMOX"), blue, white, Font(24, true));
    auto* memo = new QPlainTextEdit(help.get());
    QStringList lines;
    for (const char* line : Instructions)
        lines.push_back(QString::fromLatin1(line));
    // Joining puts a line break between lines but none after the last.
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    memo->setReadOnly(true);
    // A bar that is always there keeps the text width, and so the wrapping, independent of the
    // length of the text.
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setFrameStyle(QFrame::Box | QFrame::Plain);
    memo->setGeometry(17, 52, 472, 245);
    // The ampersand is not shown as such: it makes the next letter the shortcut, here Alt+X.
    Button(help.get(), 345, 11, 89, 33, QStringLiteral("E&xit"));

    // The score: its text and its Ok button, level with the recall panel.
    auto score = Dialog(85, 357, 427, 92, QStringLiteral("Number Right"), white);
    Label(score.get(), 21, 8, 348, 29, QStringLiteral("Label1"), white, black, Font(24, true));
    Button(score.get(), 161, 48, 89, 33, QStringLiteral("O&k"));

    // The first row opens like the game's, so that an edit box can hold the caret.
    QObject::connect(button1, &QPushButton::clicked, [edit1] {
        // Each click flips the box: the first shows it and gives it the focus, the second hides
        // it. The test below reads the new state, since a hidden box cannot take the focus.
        edit1->setVisible(!edit1->isVisible());
        if (edit1->isVisible())
            edit1->setFocus();
    });

    window.show();
    window.activateWindow();
    button1->setFocus();
    // Returns once the main window is closed; the dialogs, being hidden, do not keep the loop
    // running.
    return QApplication::exec();
}
