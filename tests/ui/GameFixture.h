#pragma once
// The game's four windows, created as the program creates them, in a simulated world with a
// scripted random source for the shuffle.

#include "Harness.h"
#include "Startup.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <memory>
#include <string>

// Gives the scripted draws, then 0 for every further draw (which always lets a shuffle end).
class ScriptedRandom : public mnemox::RandomSource {
public:
    std::deque<int> draws;
    int drawn = 0;

    int Random(int n) override
    {
        ++drawn;
        if (draws.empty())
            return 0;
        const int value = draws.front();
        draws.pop_front();
        EXPECT_GE(value, 0);
        EXPECT_LT(value, n);
        return value;
    }
};

class GameFixture : public ::testing::Test {
protected:
    GameFixture()
    {
        GameState = {};
        previousRandom_ = ShuffleRandom;
        ShuffleRandom = &random;
    }

    ~GameFixture() override
    {
        app.reset();
        Form1 = nullptr;
        shufflemessage = nullptr;
        Form3 = nullptr;
        Form4 = nullptr;
        ShuffleRandom = previousRandom_;
    }

    // Starts the program on a screen of the given size: the title, the four windows in their
    // order, and the main window shown as the run shows it.
    void Start(int screenWidth = 640, int screenHeight = 480)
    {
        h.SetScreenSize(screenWidth, screenHeight);
        app = std::make_unique<vcl::TApplication>();
        StartUp();
        Form1->Visible = true;
    }

    // Steps that open each row with its "Click Me" button and type its sentence.
    void TypeSentences(const std::array<std::string, 4>& sentences)
    {
        vcl::TButton* const buttons[] = {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button4};
        for (int row = 0; row < 4; ++row)
            h.Click(buttons[row]).Type(sentences[static_cast<std::size_t>(row)]);
    }

    std::array<std::string, 4> Sentences() const
    {
        return {Form1->Edit1->Text(), Form1->Edit2->Text(), Form1->Edit3->Text(), Form1->Edit4->Text()};
    }
    // Which of the rows' edit boxes are shown, row 1 first.
    std::array<bool, 4> RowsShown() const
    {
        return {Form1->Edit1->Visible(), Form1->Edit2->Visible(), Form1->Edit3->Visible(), Form1->Edit4->Visible()};
    }
    std::array<std::string, 4> Hints() const
    {
        return {Form1->Button1->Caption(), Form1->Button2->Caption(), Form1->Button3->Caption(),
                Form1->Button4->Caption()};
    }

    harness::Harness h;
    std::unique_ptr<vcl::TApplication> app;
    ScriptedRandom random;

private:
    mnemox::RandomSource* previousRandom_ = nullptr;
};

// A game on the designed 640 x 480 screen.
class GameTest : public GameFixture {
protected:
    void SetUp() override { Start(); }
};
