// The server engine: locations, the statements as the server is sent them, and (on the server run)
// the SQL functions, the login's codes and backups of a year on a server.
#include "accountset/year_file.h"
#include "common/clock.h"
#include "common/prompt.h"
#include "session/kszw_env.h"
#include "session/login_codes.h"
#include "store/backup.h"
#include "store/database.h"
#include "store/database_error.h"
#include "store/location.h"
#include "store/server_sql.h"
#include "store/statement.h"
#include "support/engine_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kszw {
namespace {

TEST(ServerLocations, AreReadStrictlyAndWrittenWithTheirPort)
{
    struct Case {
        const char* text;
        bool valid;
        const char* written; // the location as written back
    };
    const Case cases[] = {
        {"postgresql://db.firm.local:5433/books?year=2026", true, "postgresql://db.firm.local:5433/books?year=2026"},
        {"postgresql://10.0.0.5/books?year=2026", true, "postgresql://10.0.0.5:5432/books?year=2026"},
        {"  POSTGRES://host/books  ", true, "postgresql://host:5432/books"},
        {"postgresql://host:5432/books?year=1989", false, ""},
        {"postgresql://host:0/books", false, ""},
        {"postgresql://host:65536/books", false, ""},
        {"postgresql://bob:secret@host/books", false, ""},   // no credentials in a location
        {"postgresql://host/books;drop", false, ""},          // only plain database names
        {"postgresql://host/books?year=2026&sslmode=disable", false, ""},
        {"postgresql:///books", false, ""},
        {"postgresql://host/", false, ""},
        {"/home/a/2026.ksk", false, ""},
    };
    for (const Case& c : cases) {
        const std::optional<ServerLocation> location = parseServerLocation(c.text);
        EXPECT_EQ(location.has_value(), c.valid) << c.text;
        if (location)
            EXPECT_EQ(serverLocationText(*location), c.written) << c.text;
    }
    EXPECT_TRUE(isServerLocation("postgresql://x/y"));
    EXPECT_FALSE(isServerLocation("/tmp/postgresql://x"));
}

TEST(ServerLocations, OtherYearsAndNamesOfAPlace)
{
    EXPECT_EQ(placeOfYear("postgresql://h:5432/b?year=2026", 2027), "postgresql://h:5432/b?year=2027");
    EXPECT_EQ(placeOfYear("/books/set/2026.ksk", 2027), "/books/set/2027.ksk");
    EXPECT_EQ(yearOfPlace("postgresql://h/b?year=2026"), 2026);
    EXPECT_EQ(yearOfPlace("postgresql://h/b"), 0);
    EXPECT_EQ(yearOfPlace("/books/set/2025.KSK"), 2025);
    EXPECT_EQ(yearSchemaName(2026), "y2026");
    EXPECT_EQ(displayNameOfPlace("postgresql://h:5432/b?year=2026"), "h:5432/b 2026");
    EXPECT_EQ(displayNameOfPlace("/books/set/2026.ksk"), "/books/set/2026.ksk");
}

TEST(ServerStatements, AreTheProgramsStatementsInTheServersSpelling)
{
    struct Case {
        const char* sql;
        const char* sent;
        int parameters;
    };
    const Case cases[] = {
        {"SELECT count(*) FROM opr WHERE opno=?1", "SELECT count(*) FROM opr WHERE opno=$1", 1},
        {"INSERT INTO T VALUES(?,?)", "INSERT INTO T VALUES($1,$2)", 2},
        {"SELECT 'a?1' FROM T WHERE x=?2", "SELECT 'a?1' FROM T WHERE x=$2", 2},
        {"SELECT \"KNO\" FROM \"SUBT\"", "SELECT \"kno\" FROM \"subt\"", 0},
        {"SELECT 'It''s \"X\"' FROM T", "SELECT 'It''s \"X\"' FROM T", 0},
        {"SELECT KNO FROM SUBT WHERE KNO LIKE ?1 || '-%'", "SELECT KNO FROM SUBT WHERE KNO ILIKE $1 || '-%'", 1},
        {"SELECT a FROM t ORDER BY val(opno),opno", "SELECT a FROM t ORDER BY val(opno) NULLS FIRST,opno NULLS FIRST", 0},
        {"SELECT a FROM t ORDER BY a DESC LIMIT 1", "SELECT a FROM t ORDER BY a DESC NULLS LAST LIMIT 1", 0},
        {"SELECT a FROM (SELECT a FROM t ORDER BY b) AS s", "SELECT a FROM (SELECT a FROM t ORDER BY b NULLS FIRST) AS s", 0},
        {"CREATE TABLE P0(T CHAR(8),RN LONG,MY DOUBLE,MRY Char (40))",
         "CREATE TABLE P0(T TEXT COLLATE \"C\",RN BIGINT,MY DOUBLE PRECISION,MRY TEXT COLLATE \"C\")", 0},
        // Outside a table's declaration a word is only a word.
        {"SELECT LONG, DOUBLE FROM T", "SELECT LONG, DOUBLE FROM T", 0},
    };
    for (const Case& c : cases) {
        int parameters = -1;
        EXPECT_EQ(translateForServer(c.sql, &parameters), c.sent) << c.sql;
        EXPECT_EQ(parameters, c.parameters) << c.sql;
    }
}

// ---- on the server run ----

class ServerYear : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::onServerEngine())
            GTEST_SKIP() << "needs the test server";
        path = dir.file("2026.ksk");
        createYearFile(path, 2026);
        file = dir.localFile("2026.ksk");
        createYearFile(file, 2026);
    }

    test::TempDir dir;
    std::string path; // the year on the server
    std::string file; // the same year as a file
};

TEST_F(ServerYear, TheSqlFunctionsAnswerAsOnAFile)
{
    Database server = Database::open(path);
    Database local = Database::open(file);
    for (Database* db : {&server, &local})
        db->execute("INSERT INTO SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW) VALUES('1002-1','户',2,'0','0',NULL,'0',3,0)");
    const char* expressions[] = {
        "val('  12.5abc')", "val('-3e2x')", "val('abc')", "val(NULL)", "val('1e999')", "val('1e-400')",
        "val('.5')", "val('5.')", "val('+ 4')", "val(' \t7')", "val(12)", "val(2.5)",
        "strcomp('abc','abd')", "strcomp('b','a')", "strcomp('a','a')", "strcomp('abc','ABC',1)",
        "strcomp('abc','ABC',0)", "strcomp('甲','乙')", "strcomp(NULL,'a')",
        "cstr(12)", "cstr(0.1)", "cstr(1234.5)", "cstr(-0.0)", "cstr(1e20)", "cstr(1.0/3)", "cstr('x')",
        "instr('1002-1','-')", "val(KNO)", "strcomp(KNO,'1001')", "cstr(DLF)",
    };
    for (const char* expression : expressions) {
        const std::string sql = std::string("SELECT ") + expression + " FROM SUBT";
        EXPECT_EQ(server.queryText(sql).value_or("NULL"), local.queryText(sql).value_or("NULL")) << expression;
    }
}

TEST_F(ServerYear, TheLoginsCodesOfAMissingOrWrongYear)
{
    struct Case {
        std::string place;
        int code;
    };
    const std::optional<ServerLocation> here = parseServerLocation(path);
    ServerLocation otherDatabase = *here;
    otherDatabase.database = here->database + "_none";
    ServerLocation otherYear = *here;
    otherYear.year = 2031;
    ServerLocation unreachable = *here;
    unreachable.port = 1;
    const Case cases[] = {
        {serverLocationText(otherDatabase), kFileMissing},
        {serverLocationText(otherYear), kFileMissing},
        {serverLocationText(unreachable), kCannotOpen},
        {path, kLoginOk},
    };
    for (const Case& c : cases) {
        CKszwEnv env;
        EXPECT_EQ(env.validatePath(c.place), c.code) << c.place;
    }

    // A year whose header names another year: the message names the right one.
    {
        Database db = Database::open(path);
        db.execute("UPDATE SYSTAB SET PY=2025");
    }
    CKszwEnv env;
    ScriptedPrompt prompt;
    EXPECT_EQ(env.openFile(path, "102", prompt), kYearMismatch);
    EXPECT_EQ(prompt.last(), loginMessage(kYearMismatch, 2025, "ksk"));
}

TEST_F(ServerYear, ABackupOfAServerYearIsAYearFileInTheUsersDataFolder)
{
    const std::string data = dir.localFile("data");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    Database db = Database::open(path);
    db.execute("INSERT INTO SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW) VALUES('1001','库存现金',1,'0','0',NULL,'0',0,0)");
    const std::string folder = backupFolderFor(path);
    const std::optional<ServerLocation> location = parseServerLocation(path);
    EXPECT_EQ(folder, data + "/kszw/备份/" + location->host + "_" + std::to_string(location->port) + "_"
                          + location->database);
    FixedClock clock(CivilDate{2026, 12, 6});
    const std::string copy = backupYear(db, 2026, folder, clock);
    ::unsetenv("XDG_DATA_HOME");
    Database backup = Database::open(copy);
    EXPECT_FALSE(backup.onServer());
    for (const std::string table : {"SYSTAB", "OPR", "PWR", "SUBT", "KSVAR", "KSPAGESET", "KSFONT"})
        EXPECT_EQ(test::tableRows(backup, table).size(), test::tableRows(db, table).size()) << table;
    EXPECT_EQ(backup.queryText("SELECT NA FROM SUBT WHERE KNO='1001'"), "库存现金");
    // A file does not replace a year on a server.
    try {
        replaceDatabaseFile(copy, path, "");
        FAIL() << "replaced";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(std::string(error.what()), std::string(kServerRestoreRefused));
    }
}

} // namespace
} // namespace kszw
