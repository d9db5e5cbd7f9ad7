#pragma once
// Every difference between the two SQL dialects lives here: the desktop
// database file (SQLite) and the database server (PostgreSQL). The dialect is
// that of the open connection DM.g_conn.
#include <QString>
#include <QStringList>

#include <functional>

class QSqlDatabase;

struct TColumnDef;

namespace SqlDialect {

bool IsServer();

// Column type of the schema ("varchar(n)", "int", "float", ...) in the dialect.
QString ColumnType(const QString &schemaType);

// CREATE statements of the three contract tables, in the dialect's order.
QStringList ContractTableStatements();

// Tables and columns as the catalogue holds them.
QStringList TableNames();
QStringList ColumnNames(const QString &table);
// The names of the indexes in the catalogue (on the server also those of the
// primary keys).
QStringList IndexNames();
// Declared length of a character column ("varchar(12)" gives 12); -1 when the
// column does not exist or has no length.
int ColumnLength(const QString &table, const QString &column);

// Begins a transaction on DM.g_conn that will write. Throws EDatabaseError.
void BeginTransaction();

// How long a statement of DM.g_conn waits for what another workstation holds
// before it fails as busy (IsDatabaseBusyFailure): the desktop file's busy
// timeout, and on the server the session's lock_timeout, so an interactive
// save, edit or deletion behind another workstation's locks is told
// "数据库正被其他工作站使用，请稍后重试" within this bound, never left waiting.
inline constexpr int kLockWaitMs = 10000;
// The bound BoundLockWaits sets: kLockWaitMs unless set otherwise (the tests
// that meet other workstations' locks shorten it, so they need not wait
// kLockWaitMs each time). 0 or less sets kLockWaitMs again.
int LockWaitMs();
void SetLockWaitMs(int ms);
// Sets that bound for the session of DM.g_conn (done when it opens, and
// when it is opened again after a lost connection).
void BoundLockWaits();
// The same for another open connection of the program's database (a query
// thread's), of either driver.
void BoundLockWaits(const QSqlDatabase &db);
// Lifts the bound for the rest of the open transaction on the server (SET
// LOCAL; it comes back at the commit or rollback): for the long operations
// that must get in between the workstations' saves however long they wait,
// the merge of a package, the carry-over, the return, the ledger rebuild,
// the restore and the clearing of old periods. The desktop file keeps its
// busy timeout for every writer.
void UnboundLockWaits();

// Begins a transaction on DM.g_conn that only reads and sees one state of the
// database from its first statement to its end, whatever other workstations
// commit meanwhile (the server: REPEATABLE READ, READ ONLY; the desktop file:
// a deferred transaction, whose first read fixes its snapshot in WAL mode).
// End it with DM.g_conn.rollback(). Throws EDatabaseError.
void BeginReadSnapshot();

// Moves the identity counters of the contract tables past their greatest
// keys, so rows restored with their saved keys are not numbered again. The
// desktop file does it by itself when a key is inserted. Throws EDatabaseError.
void SyncContractIdentities();

// True while a transaction is open on DM.g_conn. Asked of the client library
// that the driver has loaded, so it costs no statement; true when that
// library cannot be asked (a needless rollback does no harm).
bool TransactionPending();

// True when the server connection broke: the client library saw the
// server go away (it knows only after a statement failed). Costs no statement.
bool ConnectionBroken();

// What stops the statement that the connection db runs, called from any
// thread: the desktop file's at once (sqlite3_interrupt), the server's by a
// cancel request over a connection of its own (PQcancel), which may wait on
// the network. A request that comes before the statement began, or after it
// ended, does nothing. Made on db's thread while db is open; the desktop
// file's must not be called once db is closed. Empty when the client library
// cannot be asked.
std::function<void()> StatementInterrupter(const QSqlDatabase &db);

// The server's clock (PostgreSQL: whole seconds of LOCALTIMESTAMP).
QString ServerNowSql();

// Schema changes of the data upgrade. SQLite cannot alter a column or a key
// in place: there the table is rebuilt under the caller's transaction, with
// its rows, its other columns and its indexes kept.
void ReplacePrimaryKey(const QString &table, const QString &keyName, const QStringList &columns);
void AlterColumn(const QString &table, const QString &column, const QString &schemaType,
                 bool notNull);
void AddColumn(const QString &table, const TColumnDef &column);
void DropTable(const QString &table);

} // namespace SqlDialect
