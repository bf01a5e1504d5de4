#pragma once
#include <QWidget>

namespace nubo {

// The percent bar of a long run (DrawPercentBar in a framed box).
class PercentBar : public QWidget {
public:
    explicit PercentBar(QWidget* parent = nullptr);
    void set(int done, int total);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int done_ = 0, total_ = 0;
};

} // namespace nubo
