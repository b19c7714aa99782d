/*
 * Builds the information page as a column of framed boxes, one for each entry of a fixed table of
 * titles and bullet points. A closing stretch pushes the boxes to the top. Each frame and title
 * gets a numbered object name, so it can be found by name.
 */
#include "app/ui/InfoPage.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace drevan {

InfoPage::InfoPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Page_Info"));
    auto* v = new QVBoxLayout(this);
    struct Box {
        QString title;
        QStringList points;
    };
    // Each Box becomes one frame holding a bold title label, followed by one label per point in
    // the listed order.
    const QList<Box> boxes{
        {QStringLiteral("Rendszerfájlok elérési útvonali"),
         {QStringLiteral("híváslista exportálás beállításai"),
          QStringLiteral("rendszerkönyvtár megjelenítés, beállítás")}},
        {QStringLiteral("Hálózati üzemmód, kapcsolat tulajdonságok"),
         {QStringLiteral("IP cím , kapcsolat port beállítás"), QStringLiteral("kapcsolat állapota"),
          QStringLiteral("felhasználó engedélyek megtekintése")}},
        {QStringLiteral("Telefonkönyv feltöltése, szerkesztése"),
         {QStringLiteral("nevek hozzáadása  telefonszámokhoz"),
          QStringLiteral("címek hozzáadása  telefonszámokhoz")}},
        {QStringLiteral("Hangrögzítö távvezérlése"),
         {QStringLiteral("a MASTER módban üzemelö készülék vonali üzemmódjainak távoli beállítása"),
          QStringLiteral("a távvezérlést csak engedéllyel rendelkezö felhasználó végezheti")}}};
    // n is raised before it is used, so the names run from InfoBox1 to InfoBox4. Each title reuses
    // its frame's number, from InfoTitle1 to InfoTitle4.
    int n = 0;
    for (const Box& b : boxes) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("InfoBox%1").arg(++n));
        frame->setFrameShape(QFrame::StyledPanel);
        auto* fv = new QVBoxLayout(frame);
        auto* title = new QLabel(b.title, frame);
        title->setObjectName(QStringLiteral("InfoTitle%1").arg(n));
        // Only the title's own font is made bold; the point labels keep the inherited font.
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        fv->addWidget(title);
        for (const QString& p : b.points) {
            // Plain text keeps the doubled blanks exactly as written.
            auto* l = new QLabel(QStringLiteral("• ") + p, frame);
            l->setTextFormat(Qt::PlainText);
            fv->addWidget(l);
        }
        v->addWidget(frame);
    }
    // The stretch takes the spare height, so the boxes keep their natural size at the top instead
    // of spreading out.
    v->addStretch(1);
}

} // namespace drevan
