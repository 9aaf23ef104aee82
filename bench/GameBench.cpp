// Wall time of whole games in simulated time: the game's forms driven by the test harness (a
// simulated clock behind every timer, Qt's offscreen platform), one scripted game after
// another, each with a fresh program. Prints the time of each game and a summary.
//
//   mnemox_gamebench [GAMES]   (default 200)

#include "Harness.h"
#include "Shuffle.h"
#include "Startup.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"

#include <QApplication>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Draws that give every shuffle the same outcome: ten passes, each swapping every pair.
class ZeroRandom : public mnemox::RandomSource {
public:
    int Random(int) override { return 0; }
};

// One game as a player plays it: four sentences, "Go", four answers (two right), the score closed.
bool PlayOneGame()
{
    harness::Harness h;
    GameState = {};
    auto app = std::make_unique<vcl::TApplication>();
    StartUp();
    Form1->Visible = true;

    const std::array<std::string, 4> sentences{"The quick brown fox jumps", "Five words are in here",
                                               "One more line of words", "And the last one is here"};
    vcl::TButton* const buttons[] = {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button4};
    for (std::size_t row = 0; row < 4; ++row)
        h.Click(buttons[row]).Type(sentences[row]);
    h.Click(Form1->RadioButton2);
    // The order the shuffle will give, with the same draws.
    std::array<std::string, 4> order = sentences, hints{};
    ZeroRandom draws;
    mnemox::ShuffleSentences(order, hints, draws);
    for (std::size_t number = 0; number < 4; ++number)
        h.Type(number % 2 ? std::string("wrong answer") : order[number]).Press(Qt::Key_Return);
    h.In(Form4).Press(Qt::Key_Return);
    h.Play();
    const bool ok = !h.Failed() && !GameState.playing && Form4->Label1->Caption() == "50% correct";
    app.reset();
    Form1 = nullptr;
    shufflemessage = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    return ok;
}

// The offscreen platform's notes about raising windows and the missing session directory say
// nothing about the game; they would only cost time.
void Quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtWarningMsg && type != QtInfoMsg && type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv)
{
    const int games = argc > 1 ? std::atoi(argv[1]) : 200;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    char name[] = "mnemox_gamebench";
    char* qtArgv[] = {name, nullptr};
    qInstallMessageHandler(Quiet);
    QApplication app(qtArgc, qtArgv);
    ZeroRandom random;
    ShuffleRandom = &random;

    std::vector<double> times;
    for (int i = 0; i < games; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!PlayOneGame()) {
            std::fprintf(stderr, "game %d did not end with its score\n", i + 1);
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    std::printf("games %d first_ms %.3f median_ms %.3f mean_ms %.3f worst_ms %.3f\n", games, times.front(),
                sorted[sorted.size() / 2], sum / static_cast<double>(games), sorted.back());
    return 0;
}
