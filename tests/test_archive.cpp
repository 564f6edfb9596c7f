// The archive of rounds: what is stored comes back exactly, the list of rounds, removing,
// the participant codes, and where the archive is. All but the last run on both back-ends
// (support/ArchiveBackends.h).
#include "archive/Archive.h"
#include "archive/ServerAddress.h"
#include "examples/ArchiveRounds.h"

#include <gtest/gtest.h>

#include "support/ArchiveBackends.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <bit>
#include <cstdint>
#include <set>

using namespace vel;
using testing_support::archiveMade;
using testing_support::errorOf;
using testing_support::newArchive;

void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

// Every real of the results as its bits, so that -0 and 0 differ.
std::vector<std::uint64_t> realBits(const Round& r) {
    std::vector<std::uint64_t> bits;
    if (!r.results)
        return bits;
    const RoundResults& x = *r.results;
    for (double v : {x.M, x.Med, x.R, x.a, x.b, x.CE, x.CQ, x.LE, x.LQ})
        bits.push_back(std::bit_cast<std::uint64_t>(v));
    for (const InstrumentResult& i : x.instruments)
        for (double v : {i.d, i.s, i.E, i.Q})
            bits.push_back(std::bit_cast<std::uint64_t>(v));
    return bits;
}

std::vector<int> codesOf(const Round& r) {
    std::vector<int> codes;
    for (const Sheet& s : r.sheets)
        codes.push_back(s.participantCode);
    return codes;
}

Sheet sheetWithId(const QString& id, int code = 0) {
    Sheet s;
    s.caption = id;
    s.field(kInstrumentIdField) = id;
    s.participantCode = code;
    return s;
}

Round roundOf(const QString& name, const std::vector<Sheet>& sheets) {
    Round r;
    r.name = name;
    r.sheets = sheets;
    return r;
}

// Puts environment variables back as they were.
class EnvironmentKept {
public:
    explicit EnvironmentKept(std::initializer_list<const char*> names) {
        for (const char* n : names)
            m_kept.push_back({n, qEnvironmentVariableIsSet(n), qgetenv(n)});
    }
    ~EnvironmentKept() {
        for (const auto& [name, set, value] : m_kept)
            set ? qputenv(name, value) : qunsetenv(name);
    }

private:
    std::vector<std::tuple<const char*, bool, QByteArray>> m_kept;
};

} // namespace

TEST(Archive, StoredRoundsComeBackExactly) {
    // Rounds of every size with every odd text and real; the 100-sheet round holds each of
    // them many times over.
    struct Case {
        int sheets;
        bool results;
    };
    const Case cases[] = {{0, false}, {0, true}, {1, true}, {7, false}, {100, true}};
    QTemporaryDir dir;
    const ArchiveLocation where = newArchive(dir);
    Archive archive(where);
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sheets << " sheets, results " << c.results);
        const Round given = examples::generatedRound(++k, 1, c.sheets, c.results);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const Round stored = archive.store(given, IfStored::Refuse);
        EXPECT_GE(stored.storedAt, before);
        EXPECT_LE(stored.storedAt, QDateTime::currentDateTimeUtc());
        EXPECT_EQ(stored.storedAt.timeSpec(), Qt::UTC);
        Round expected = given;
        expected.storedAt = stored.storedAt;
        for (std::size_t i = 0; i < expected.sheets.size(); ++i)
            expected.sheets[i].participantCode = stored.sheets[i].participantCode;
        EXPECT_EQ(stored, expected);
        // A new object, so nothing comes from this one's connection.
        const Round loaded = Archive(where).load(given.name);
        EXPECT_EQ(loaded, stored);
        EXPECT_EQ(realBits(loaded), realBits(given));
        EXPECT_EQ(loaded.storedAt.timeSpec(), Qt::UTC);
    }
    // Each odd text and real did go through the archive.
    const Round big = archive.load(QStringLiteral("kolo 5"));
    std::set<QString> texts;
    for (const Sheet& s : big.sheets)
        texts.insert(s.fields.begin(), s.fields.end());
    for (const QString& odd : examples::oddTexts())
        EXPECT_TRUE(texts.count(odd)) << odd.toStdString();
    const std::vector<std::uint64_t> bits = realBits(big);
    for (double v : examples::oddReals())
        EXPECT_NE(std::find(bits.begin(), bits.end(), std::bit_cast<std::uint64_t>(v)), bits.end())
            << v;
}

TEST(Archive, ListContainsReplaceAndRemove) {
    QTemporaryDir dir;
    const ArchiveLocation where = newArchive(dir);
    Archive archive(where);
    Round a = examples::generatedRound(1, 1, 3, true);
    a.name = QStringLiteral("2026/2");
    Round b = examples::generatedRound(2, 1, 2, false);
    b.name = QStringLiteral("2026/10");
    const Round storedA = archive.store(a, IfStored::Refuse);
    const Round storedB = archive.store(b, IfStored::Refuse);
    auto names = [&] {
        QStringList n;
        for (const RoundListing& l : Archive(where).list())
            n << l.name;
        return n;
    };
    // Newest first.
    EXPECT_EQ(names(), (QStringList{"2026/10", "2026/2"}));
    const std::vector<RoundListing> listed = archive.list();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1],
              (RoundListing{a.name, a.testDate, 3, true, a.info.status, storedA.storedAt}));
    EXPECT_EQ(listed[0],
              (RoundListing{b.name, b.testDate, 2, false, b.info.status, storedB.storedAt}));

    EXPECT_TRUE(archive.contains(QStringLiteral("2026/2")));
    EXPECT_FALSE(archive.contains(QStringLiteral("2026/")));
    const QString archiveName = where.displayName();
    EXPECT_EQ(errorOf([&] { archive.store(a, IfStored::Refuse); }),
              QStringLiteral("Kolo „2026/2“ už v archivu kol „%1“ je").arg(archiveName));
    EXPECT_EQ(archive.load(a.name), storedA);

    // A replace stores the new contents and brings the round to the top.
    Round a2 = examples::generatedRound(3, 2, 1, true);
    a2.name = a.name;
    const Round storedA2 = archive.store(a2, IfStored::Replace);
    EXPECT_EQ(archive.load(a.name), storedA2);
    EXPECT_EQ(names(), (QStringList{"2026/2", "2026/10"}));

    archive.remove(b.name);
    EXPECT_EQ(names(), QStringList{"2026/2"});
    EXPECT_FALSE(archive.contains(b.name));
    const QString gone = QStringLiteral("Kolo „2026/10“ v archivu kol „%1“ není").arg(archiveName);
    EXPECT_EQ(errorOf([&] { archive.remove(b.name); }), gone);
    EXPECT_EQ(errorOf([&] { archive.load(b.name); }), gone);
    EXPECT_EQ(errorOf([&] { archive.store(Round{}, IfStored::Replace); }),
              "Kolo bez názvu nelze uložit do archivu");
}

TEST(Archive, ResultsThatCannotBeStoredAreRefusedBeforeWriting) {
    QTemporaryDir dir;
    const ArchiveLocation where = newArchive(dir);
    Archive archive(where);
    Round wrongCount = examples::generatedRound(1, 1, 2, true);
    wrongCount.results->instruments.pop_back();
    EXPECT_EQ(errorOf([&] { archive.store(wrongCount, IfStored::Refuse); }),
              "Výsledky kola „kolo 1“ nepatří k jeho listům: listů je 2, výsledků přístrojů 1");
    // Any one of the reals not finite: 9 of the round and 4 of each of its 2 instruments.
    auto reals = [](RoundResults& x) {
        std::vector<double*> v{&x.M, &x.Med, &x.R, &x.a, &x.b, &x.CE, &x.CQ, &x.LE, &x.LQ};
        for (InstrumentResult& i : x.instruments)
            v.insert(v.end(), {&i.d, &i.s, &i.E, &i.Q});
        return v;
    };
    const Round finite = examples::generatedRound(2, 1, 2, true);
    for (std::size_t k = 0; k < 17; ++k)
        for (double bad :
             {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
            Round r = finite;
            *reals(*r.results).at(k) = bad;
            EXPECT_EQ(errorOf([&] { archive.store(r, IfStored::Refuse); }),
                      "Výsledky kola „kolo 2“ obsahují hodnotu, která není konečné číslo")
                << k;
        }
    EXPECT_FALSE(archiveMade(where));
}

TEST(ParticipantCodes, ThreeDigitsUniqueWithinTheRound) {
    QTemporaryDir dir;
    Archive archive(newArchive(dir));
    // 900 sheets use up every code; one more is refused and nothing is stored.
    for (int sheets : {1, 2, 899, 900}) {
        const std::vector<int> codes = codesOf(archive.store(
            roundOf(QString::number(sheets), std::vector<Sheet>(std::size_t(sheets), Sheet{})),
            IfStored::Refuse));
        const std::set<int> distinct(codes.begin(), codes.end());
        EXPECT_EQ(distinct.size(), std::size_t(sheets));
        EXPECT_GE(*distinct.begin(), 100);
        EXPECT_LE(*distinct.rbegin(), 999);
    }
    EXPECT_EQ(
        errorOf([&] { archive.store(roundOf("901", std::vector<Sheet>(901)), IfStored::Refuse); }),
        "Kolo „901“ má 901 přístrojů, ale trojmístných kódů účastníků je jen 900");
    EXPECT_FALSE(archive.contains("901"));
    // Codes a round brings along must be three digits and its own.
    const struct {
        int code;
        QString error;
    } brought[] = {
        {99, "Kód účastníka 99 listu „A“ kola „c“ není trojmístné číslo"},
        {100, "<no error>"},
        {999, "<no error>"},
        {1000, "Kód účastníka 1000 listu „A“ kola „c“ není trojmístné číslo"},
    };
    for (const auto& b : brought)
        EXPECT_EQ(errorOf([&] {
                      archive.store(roundOf("c", {sheetWithId("A", b.code)}), IfStored::Replace);
                  }),
                  b.error);
    EXPECT_EQ(errorOf([&] {
                  archive.store(roundOf("x", {sheetWithId("A", 500), sheetWithId("B", 500)}),
                                IfStored::Refuse);
              }),
              "Kód účastníka 500 má v kole „x“ více listů");
}

TEST(ParticipantCodes, KeptOnReplace) {
    QTemporaryDir dir;
    Archive archive(newArchive(dir));
    const Round first = archive.store(
        roundOf("kolo", {sheetWithId("A"), sheetWithId("B"), sheetWithId("C"), sheetWithId("")}),
        IfStored::Refuse);
    const std::vector<int> old = codesOf(first);

    // Opened from the archive, edited and stored again: every sheet keeps its code, whatever
    // its id is now and wherever it moved.
    Round edited = archive.load("kolo");
    std::swap(edited.sheets[0], edited.sheets[2]);
    edited.sheets[1].field(kInstrumentIdField) = "B2";
    EXPECT_EQ(codesOf(archive.store(edited, IfStored::Replace)),
              (std::vector<int>{old[2], old[1], old[0], old[3]}));

    // Sheets loaded anew from files carry no code: a sheet takes the code of the replaced
    // round's sheet of the same id (blanks at the ends aside) while it is free; an empty id
    // matches nothing.
    struct Case {
        const char* what;
        std::vector<Sheet> sheets;
        std::vector<int> expected; // -1: any new code
    };
    const Case cases[] = {
        {"same ids in another order",
         {sheetWithId("C"), sheetWithId(" A "), sheetWithId("B2")},
         {old[2], old[0], old[1]}},
        {"a code carried along wins over a matching id",
         {sheetWithId("A"), sheetWithId("X", old[0])},
         {-1, old[0]}},
        {"two sheets of one id: the first takes its code",
         {sheetWithId("B2"), sheetWithId("B2"), sheetWithId("")},
         {old[1], -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        archive.store(edited, IfStored::Replace); // the round as it was stored before
        const std::vector<int> codes =
            codesOf(archive.store(roundOf("kolo", c.sheets), IfStored::Replace));
        ASSERT_EQ(codes.size(), c.expected.size());
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (c.expected[i] >= 0) {
                EXPECT_EQ(codes[i], c.expected[i]) << i;
            }
            EXPECT_GE(codes[i], 100);
            EXPECT_LE(codes[i], 999);
        }
        EXPECT_EQ(std::set<int>(codes.begin(), codes.end()).size(), codes.size());
    }
}

TEST(ArchiveLocation, DefaultAndNamedLocations) {
    QTemporaryDir dir;
    const EnvironmentKept kept({"HOME", "XDG_DATA_HOME", "VELIMOR_ARCHIVE"});
    struct Case {
        QByteArray xdg, named;
        QString path;
        bool makeFolder;
    };
    const QString h = dir.filePath("home");
    const Case cases[] = {
        {"", "", h + "/.local/share/velimor/archiv.sqlite", true},
        {"relative/data", "", h + "/.local/share/velimor/archiv.sqlite", true},
        {QFile::encodeName(dir.filePath("data")), "", dir.filePath("data/velimor/archiv.sqlite"),
         true},
        {"", QFile::encodeName(dir.filePath("jinde.sqlite")), dir.filePath("jinde.sqlite"), false},
        {"", " \t ", h + "/.local/share/velimor/archiv.sqlite", true},
    };
    qputenv("HOME", QFile::encodeName(h));
    for (const Case& c : cases) {
        qputenv("XDG_DATA_HOME", c.xdg);
        qputenv("VELIMOR_ARCHIVE", c.named);
        const ArchiveLocation l = defaultArchiveLocation();
        EXPECT_EQ(l.path, c.path);
        EXPECT_EQ(l.makeFolder, c.makeFolder);
        EXPECT_EQ(l.kind, ArchiveKind::SqliteFile);
    }

    // Looking creates nothing. The default archive is simply empty before the first store;
    // one the user named is reported missing, a typing error in its name most likely.
    const ArchiveLocation byDefault{ArchiveKind::SqliteFile, dir.filePath("data/velimor/a.sqlite"),
                                    true};
    const ArchiveLocation byName = ArchiveLocation::parse(dir.filePath("nic/a.sqlite"));
    for (const ArchiveLocation& l : {byDefault, byName}) {
        Archive archive(l);
        const QString missing =
            l.makeFolder ? QStringLiteral("Kolo „kolo 1“ v archivu kol „%1“ není").arg(l.path)
                         : QStringLiteral("Archiv kol „%1“ neexistuje; vznikne prvním uložením "
                                          "kola.")
                               .arg(l.path);
        EXPECT_EQ(errorOf([&] { EXPECT_TRUE(archive.list().empty()); }),
                  l.makeFolder ? "<no error>" : missing);
        EXPECT_FALSE(archive.contains("kolo 1"));
        EXPECT_EQ(archive.open(OpenFor::Reading), 0);
        EXPECT_EQ(errorOf([&] { archive.load("kolo 1"); }), missing);
        EXPECT_EQ(errorOf([&] { archive.remove("kolo 1"); }), missing);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
    Archive(byDefault).store(examples::generatedRound(1, 1, 1), IfStored::Refuse);
    EXPECT_TRUE(Archive(byDefault).contains("kolo 1"));
    EXPECT_EQ(errorOf([&] {
                  Archive(byName).store(examples::generatedRound(1, 1, 1), IfStored::Refuse);
              }),
              QStringLiteral("Archiv kol „%1“ nelze vytvořit: složka „%2“ neexistuje")
                  .arg(byName.path, dir.filePath("nic")));
    const ArchiveLocation named = ArchiveLocation::parse(dir.filePath("jinde.sqlite"));
    Archive(named).store(examples::generatedRound(1, 1, 1), IfStored::Refuse);
    EXPECT_EQ(Archive(named).list().size(), 1u);

    EXPECT_EQ(ArchiveLocation::parse("postgres:///archiv?host=/run").kind, ArchiveKind::PostgreSql);
    EXPECT_EQ(errorOf([] { ArchiveLocation::parse(" "); }), "Umístění archivu kol není zadáno");
}

// A server's address goes to the driver part by part, as libpq reads it; shown, it keeps
// everything but the password, and the archive window names the database, server and user.
TEST(ArchiveLocation, ServerAddressesAreSplitAndShownWithoutPassword) {
    struct Case {
        QString uri, host, port, user, password, database, options, shown, place;
    };
    const Case cases[] = {
        {"PostgreSQL://velimor:tajne@server/archiv", "server", "", "velimor", "tajne", "archiv", "",
         "postgresql://velimor@server/archiv",
         "databáze „archiv“ na serveru PostgreSQL server, uživatel „velimor“"},
        {"postgres://u@/archiv?host=/run/pg&password=x%26y&sslmode=require&sslpassword=k",
         "/run/pg", "", "u", "x&y", "archiv", "sslmode=require&sslpassword=k",
         "postgres://u@/archiv?host=/run/pg&sslmode=require",
         "databáze „archiv“ na serveru PostgreSQL /run/pg, uživatel „u“"},
        {"postgresql://u%40lab:p%3Aw@[::1]:5433,db2/ar%C5%BE?connect_timeout=3&port=6000",
         "::1,db2", "6000", "u@lab", "p:w", "arž", "connect_timeout=3",
         "postgresql://u%40lab@[::1]:5433,db2/ar%C5%BE?connect_timeout=3&port=6000",
         "databáze „arž“ na serveru PostgreSQL ::1,db2:6000, uživatel „u@lab“"},
        {"postgresql://a@h1:1,h2/d", "h1,h2", "1,", "a", "", "d", "", "postgresql://a@h1:1,h2/d",
         "databáze „d“ na serveru PostgreSQL h1,h2:1,, uživatel „a“"},
    };
    const EnvironmentKept kept({"PGHOST", "PGPORT", "PGUSER", "PGDATABASE"});
    for (const char* v : {"PGHOST", "PGPORT", "PGUSER", "PGDATABASE"})
        qunsetenv(v);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri.toStdString());
        const ServerAddress a = ServerAddress::parse(c.uri);
        QStringList options;
        for (const auto& [key, value] : a.options)
            options << key + u'=' + value;
        EXPECT_EQ(QStringList({a.host, a.port, a.user, a.password, a.database, options.join(u'&')}),
                  QStringList({c.host, c.port, c.user, c.password, c.database, c.options}));
        const ArchiveLocation l = ArchiveLocation::parse(c.uri);
        EXPECT_EQ(l.kind, ArchiveKind::PostgreSql);
        EXPECT_EQ(l.displayName(), c.shown);
        EXPECT_EQ(l.placeText(), c.place);
    }
    EXPECT_EQ(errorOf([] { ServerAddress::parse("postgresql://u:heslo@h/d?x"); }),
              "Adresa archivu kol „postgresql://u@h/d?x“ není platná: volba „x“ nemá tvar "
              "klíč=hodnota");
    // Written without "//", an address is shown by its scheme only.
    EXPECT_EQ(errorOf([] { ServerAddress::parse("postgresql:u:heslo@h/d"); }),
              "Adresa archivu kol „postgresql:…“ není platná: začíná jinak než postgresql:// "
              "nebo postgres://");
}
