#pragma once
// The exchange window "数据通讯处理": calls the partner ("发送") or waits for
// it ("应答") over TCP/IP, keeps the settings, packs data for carrying by hand
// and loads a package brought by hand. Every step is a line of its log.
#include "DataTransferUnit.h"
#include "fun_ExchangeDialogue.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QEventLoop;
class QLabel;
class QPlainTextEdit;
class TExchangeDialogue;
class TModemDialogue;
class TLamp;

class TfrmPOSCom : public QMainWindow
{
    Q_OBJECT
public:
    // root: the exchange's folder (its receive folders lie below it).
    explicit TfrmPOSCom(const QString &root = DefaultExchangeRoot(), QWidget *parent = nullptr);
    ~TfrmPOSCom() override;

    QAction *actSend = nullptr;
    QAction *actAnswer = nullptr;
    QAction *actSetup = nullptr;
    QAction *actDownload = nullptr;
    QAction *actLoad = nullptr;
    QAction *actExit = nullptr;
    QPlainTextEdit *memLog = nullptr;
    QLabel *pnlTransport = nullptr;
    QLabel *pnlTransfer = nullptr;
    TLamp *lampConnection = nullptr;
    QLabel *pnlState = nullptr;

    TExchangeState &State() { return state_; }
    const TExchangeFolders &Folders() const { return folders_; }
    bool DialogueRunning() const;

    void SetupClick();
    void SendClick();
    void AnswerClick();
    void DownloadClick();
    void LoadClick();

    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Log(const QString &line);
    void ShowTransport();
    void ShowPacking(const QString &text);
    // Logs what it made of a setting out of range.
    TExchangeConfig MakeConfig(const TLsdRecord *partner);
    TExchangeDialogue *NewDialogue(const TLsdRecord *partner);
    TModemDialogue *NewModemDialogue(const TLsdRecord *partner);
    void PreparePartner(const TLsdRecord &partner);
    void ShowPartnerInfo(const TLsdRecord &partner);
    void ShowHeadOfficeInfo();
    bool RunCall(const TLsdRecord *partner);
    void BuildByHand(const std::function<TFileResult(const TPackageProgress &)> &build);

    TExchangeState state_;
    TExchangeFolders folders_;
    std::unique_ptr<TExchangeDialogue> dialogue_;
    std::unique_ptr<TModemDialogue> modem_;
    QEventLoop *waiting_ = nullptr;
    bool placed_ = false;
    bool closing_ = false;
};
