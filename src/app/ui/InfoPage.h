#pragma once
// The information page of the settings panel: what each settings page is for.
#include <QWidget>

namespace drevan {

class InfoPage : public QWidget {
    Q_OBJECT
  public:
    explicit InfoPage(QWidget* parent = nullptr);
};

} // namespace drevan
