#pragma once
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

class QLabel;

namespace platform {
class BackgroundJob;
}

namespace fixtally {

// The banner refresh of one login window. The cached picture is read and decoded in the
// background and shown as soon as it checks out; when the maker's web host answers a ping, the
// update host is asked for the announced picture, a new one is fetched (within short time
// limits and size caps), and shown once it has arrived and decodes. The announced name and link
// are written to the settings on this (the window's) thread. Owned by the picture box: when
// the window goes first, what the network still brings is dropped and nobody waits for it.
class BannerRefresh : public QObject {
    Q_OBJECT
public:
    explicit BannerRefresh(QLabel* picture_box);
    ~BannerRefresh() override;

    bool finished() const { return finished_; }

signals:
    // Every step has ended and its picture, if any, is shown.
    void done();

private:
    void show_picture(const QImage& image);
    void announce(const QString& name, const QString& link);
    void finish();

    QLabel* picture_box_;
    bool finished_ = false;
    std::unique_ptr<platform::BackgroundJob> job_;
};

// Starts the banner refresh of `picture_box` (see BannerRefresh) and returns at once.
BannerRefresh* refresh_login_banner(QLabel* picture_box);

// Banner picture names come from the network: 1 to 64 letters, digits, "_" and "-".
bool is_safe_banner_name(const QString& name);

}  // namespace fixtally
