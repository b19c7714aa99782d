#pragma once
// The small window a list build shows: "Kérem várjon...", "Adatbetöltés", a progress bar
// and four lines of counts. Created for one build and destroyed at its end.
#include "calls/ListBuilder.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace drevan::calls {

class BuildProgressWindow : public QDialog, public BuildProgress {
    Q_OBJECT
  public:
    explicit BuildProgressWindow(QWidget* parent = nullptr);

    void setLine(int line, const QString& text) override;
    void setRange(int maximum) override;
    void setValue(int value) override;

  private:
    QProgressBar* m_progress = nullptr;
    QLabel* m_lines[4] = {};
};

} // namespace drevan::calls
