#pragma once
// The monkey's model of the edit boxes: what each box must hold, predicted from each input on
// its own. It watches every input event that reaches a box, reads the box's cursor and
// selection just before it, and predicts the text after it the way a player expects it: what
// is typed, committed, pasted or dropped replaces the selection or goes in at the cursor,
// without its unpaired surrogates, and only its head goes in when the box would go over its
// limit; nothing else in the box moves. Before the next input (and at every check) the boxes
// must hold what was predicted; a box no input reached must hold what it held.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QKeyEvent;
class QLineEdit;

namespace monkey {

// Code points, a well-formed pair counting once.
int CodePoints(const QString& text);
QString WithoutLoneSurrogates(const QString& text);
QString FirstLineShown(const QString& text);

class Boxes : public QObject {
public:
    // A box's text with its selection [start, end) (start == end == cursor when none).
    struct State {
        QString text;
        int start = 0, end = 0;
    };
    using Prediction = std::function<bool(const QString& after)>;

    Boxes(std::vector<QLineEdit*> boxes, std::vector<std::string> names, int limit,
          std::function<void(const std::string&)> fail);
    ~Boxes() override;

    // Checks the last input against its prediction and every other box against its model.
    void Settle();
    // The monkey's own input (a context menu's command): the prediction for the box.
    void Expect(QLineEdit* box, const std::string& what, Prediction prediction);
    // What the program is known to set.
    void Set(int box, const QString& text);
    void SetAll(const QString& text);
    // The row boxes are being rearranged: the monkey checks and adopts them itself.
    void Release(int first, int last);
    const QString& Model(int box) const { return model_[static_cast<std::size_t>(box)]; }
    // Input events delivered anywhere so far.
    unsigned long long Inputs() const { return inputs_; }
    // How many inputs into the boxes were predicted, by kind ("key", "commit", "drop"...).
    const std::map<std::string, int>& Predicted() const { return predicted_; }
    int Index(const QObject* widget) const;
    // The prediction for a command of the box's context menu, by its name ("Paste").
    Prediction ForCommand(const QLineEdit* box, const QString& command) const;

    static State Read(const QLineEdit* box);
    // The text after `inserted` replaces the selection of `before`, under the limit.
    static QString Insert(const State& before, const QString& inserted, int limit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Prediction ForKey(const QLineEdit* box, const QKeyEvent& key) const;
    Prediction Exactly(const QString& text) const;
    Prediction Removal(const State& before) const;
    Prediction Undone(int box, const QString& now) const;

    std::vector<QLineEdit*> boxes_;
    std::vector<std::string> names_;
    const int limit_;
    std::function<void(const std::string&)> fail_;
    std::vector<QString> model_;
    std::vector<bool> released_;
    std::vector<QSet<QString>> held_; // every text a box has held since the program last set it
    int pendingBox_ = -1;
    std::string pendingWhat_;
    Prediction pending_;
    std::map<std::string, int> predicted_;
    unsigned long long inputs_ = 0;
    bool failed_ = false;
};

} // namespace monkey
