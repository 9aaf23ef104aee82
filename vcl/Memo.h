#pragma once
// TMemo: a multi-line text box with word wrap and an always-shown vertical scroll bar.

#include "Controls.h"

#include <string>
#include <vector>

namespace vcl {

class MemoWidget;
class TMemo;

// The lines of a memo.
class TStrings {
public:
    explicit TStrings(TMemo* memo) : memo_(memo) {}
    void Add(const std::string& line);
    void Clear();
    int Count() const;
    std::string operator[](int index) const;
    // All lines, each ended by a line break.
    std::string Text() const;

private:
    TMemo* memo_;
};

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;

    TStrings* const Lines;

    // The player can scroll, move the caret and select, but cannot change the text.
    bool GetReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    VCL_PROPERTY(bool, TMemo, ReadOnly);

    // The selection: setting SelStart puts the caret there with an empty selection and scrolls
    // the caret into view; SelLength then extends the selection from SelStart.
    int GetSelStart() const;
    void SetSelStart(int start);
    int GetSelLength() const;
    void SetSelLength(int length);
    VCL_PROPERTY(int, TMemo, SelStart);
    VCL_PROPERTY(int, TMemo, SelLength);

    // The first line shown at the top of the box, from 0.
    int TopLine() const;

protected:
    std::string GetText() const override;
    void SetText(std::string text) override;
    void ApplyColor() override;
    void Prepare() override;

private:
    friend class TStrings;
    // The widget with every line added so far: lines added to a memo that is not on the screen
    // go to it in one change, when it appears or its text is read.
    MemoWidget* Box() const;
    MemoWidget* memo_;
    mutable std::vector<std::string> pendingLines_;
    std::unique_ptr<TStrings> lines_;
    bool readOnly_ = false;
};

} // namespace vcl
