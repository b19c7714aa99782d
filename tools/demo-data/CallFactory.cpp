// The people, firms and numbers of the demo recorder's calls: a fixed table of Hungarian
// names and places drawn from by a seeded generator, so that a seed always makes the same set.
#include "DemoData.h"

#include "calls/RecordLine.h"

#include <array>

namespace drevan::demo {

namespace {

// One city's trunk code and three of its streets. A landline caller's number and address both come
// from the same city.
struct City {
    const char* name;
    const char* area; // trunk code after the "06" prefix
    std::array<const char*, 3> streets;
};

const std::array<City, 10> kCities = {{
    {"Budapest", "1", {"Kossuth Lajos utca", "Váci út", "Bőrgyár utca"}},
    {"Győr", "96", {"Baross Gábor út", "Szent István út", "Árpád út"}},
    {"Debrecen", "52", {"Piac utca", "Füredi út", "Nagyerdei körút"}},
    {"Szeged", "62", {"Kárász utca", "Tisza Lajos körút", "Petőfi Sándor sugárút"}},
    {"Pécs", "72", {"Király utca", "Rákóczi út", "Ferencesek utcája"}},
    {"Miskolc", "46", {"Széchenyi István út", "Szentpéteri kapu", "Győri kapu"}},
    {"Kecskemét", "76", {"Rákóczi út", "Dózsa György út", "Kiskőrösi út"}},
    {"Székesfehérvár", "22", {"Fő utca", "Budai út", "Szűcs utca"}},
    {"Nyíregyháza", "42", {"Szarvas utca", "Bethlen Gábor utca", "Sóstói út"}},
    {"Sopron", "99", {"Várkerület", "Lővér körút", "Ógabona tér"}},
}};

const std::array<const char*, 24> kSurnames = {"Nagy",   "Kovács", "Tóth",    "Szabó",    "Horváth", "Varga",
                                               "Kiss",   "Molnár", "Németh",  "Farkas",   "Balogh",  "Papp",
                                               "Takács", "Juhász", "Lakatos", "Mészáros", "Oláh",    "Simon",
                                               "Rácz",   "Fekete", "Szűcs",   "Győri",    "Pintér",  "Bíró"};
const std::array<const char*, 20> kGivenNames = {
    "László",  "István", "József", "Zoltán", "Sándor",    "Gábor", "Ferenc", "Péter", "Mária",   "Erzsébet",
    "Katalin", "Éva",    "Ilona",  "Anna",   "Zsuzsanna", "Judit", "Ágnes",  "Ödön",  "Gyöngyi", "Dezső"};
const std::array<const char*, 8> kCompanies = {
    "Dunai Építő Kft.",  "Alföldi Agrár Zrt.",  "Tiszavíz Bt.",     "Mecsek Fuvar Kft.",
    "Bükki Erdész Kft.", "Rába Gépjavító Kft.", "Hajdú Pékség Bt.", "Balaton Szerviz Kft."};
// Mobile area codes, used in place of the city's code for 45% of the callers.
const std::array<const char*, 3> kMobileAreas = {"20", "30", "70"};

// Builds `count` decimal digits, each one from rng.below(10) added to '0'.
QString digits(DemoRandom& rng, int count) {
    QString s;
    s.reserve(count);
    for (int i = 0; i < count; ++i)
        s.append(QChar(u'0' + rng.below(10)));
    return s;
}

} // namespace

CallFactory::CallFactory(std::uint64_t seed) : m_rng(seed) {
    // A pool of returning callers, so that numbers repeat the way they do on a real line.
    const int poolSize = 72;
    m_contacts.reserve(poolSize);
    for (int i = 0; i < poolSize; ++i) {
        // The city is drawn for every contact, including mobile ones, because the address also
        // uses it.
        const City& city = kCities[size_t(m_rng.below(int(kCities.size())))];
        Contact c;
        if (m_rng.chance(0.45)) {
            c.number =
                QLatin1String("06") + QLatin1String(kMobileAreas[size_t(m_rng.below(3))]) + digits(m_rng, 7);
        } else {
            const QString area = QString::fromUtf8(city.area);
            // Budapest's one-digit code takes seven digits and the two-digit codes take six, so
            // every landline is "06" plus eight digits. A mobile number is "06" plus nine digits.
            c.number = QLatin1String("06") + area + digits(m_rng, area.size() == 1 ? 7 : 6);
        }
        // A quarter of the callers are strangers: no name, no address.
        if (!m_rng.chance(0.25)) {
            // One named caller in five is a firm, not a person.
            if (m_rng.chance(0.2))
                c.name = QString::fromUtf8(kCompanies[size_t(m_rng.below(int(kCompanies.size())))]);
            else
                c.name = QString::fromUtf8(kSurnames[size_t(m_rng.below(int(kSurnames.size())))]) +
                         QLatin1Char(' ') +
                         QString::fromUtf8(kGivenNames[size_t(m_rng.below(int(kGivenNames.size())))]);
            // Gives a form such as "Győr, Árpád út 57.": city, street and a house number from 1 to
            // 120.
            c.address = QString::fromUtf8(city.name) + QLatin1String(", ") +
                        QString::fromUtf8(city.streets[size_t(m_rng.below(3))]) + QLatin1Char(' ') +
                        QString::number(m_rng.between(1, 120)) + QLatin1Char('.');
        }
        m_contacts.push_back(c);
    }
}

const CallFactory::Contact& CallFactory::pickContact() {
    // Skewed towards the front of the pool: a few callers ring often, most rarely.
    const double u = m_rng.unit();
    // Squaring u favours low indexes. With 72 contacts, an index below 18 needs only u < 0.5,
    // which is half of all draws. The min keeps the index in range if u ever reaches 1.
    const size_t i = std::min(m_contacts.size() - 1, size_t(double(m_contacts.size()) * u * u));
    return m_contacts[i];
}

QTime CallFactory::workingTime() {
    // A start time within the twelve hours from 07:00.
    return QTime(7, 0).addSecs(m_rng.below(12 * 3600));
}

DemoCall CallFactory::makeCall(const QDate& date, const QTime& start) {
    DemoCall c;
    c.date = date;
    c.start = start;
    c.outgoing = m_rng.chance(0.4);
    c.line = m_rng.between(1, 8);
    c.extension = m_rng.between(11, 14);
    // 15% of calls are short, 3 to 20 seconds. The rest run 20 to 420 seconds.
    c.durationSec = m_rng.chance(0.15) ? m_rng.between(3, 20) : m_rng.between(20, 420);
    c.ringSec = m_rng.between(1, 25);
    // Only incoming calls can come from an unknown number.
    if (!c.outgoing && m_rng.chance(0.07))
        c.number = drevan::calls::unknownNumberText();
    else
        c.number = pickContact().number;
    c.hasRecording = !m_rng.chance(0.03);
    // Any value works here, because VoiceBank reduces it modulo its number of voices.
    c.voiceVariant = m_rng.below(1 << 20);
    // m_recordings only advances for calls that have a recording, so the encodings follow one
    // another over recordings, not over calls.
    if (c.hasRecording) c.encoding = wavEncodingAt(m_recordings++);
    // Some recorder builds write the extension in capitals; readers must not care.
    if (m_rng.chance(0.02)) c.recordingExtension = QStringLiteral(".WAV");
    return c;
}

LostCall CallFactory::makeLost(const QDate& date, const QTime& time) {
    LostCall l;
    l.date = date;
    l.time = time;
    l.line = m_rng.between(1, 8);
    // A lost call from a known contact carries that contact's name and address, because a
    // lost-calls line holds both.
    if (m_rng.chance(0.1)) {
        l.number = drevan::calls::unknownNumberText();
    } else {
        const Contact& c = pickContact();
        l.number = c.number;
        l.name = c.name;
        l.address = c.address;
    }
    return l;
}

} // namespace drevan::demo
