#pragma once

// The services page's refresh by table: the type tabs are rebuilt when the definitions change, and
// each type's jobs reloaded when the jobs change. The page is looked up on each refresh, so a page
// built later (or a stand-in) is the one refreshed. The object is a child of the window.

#include <QObject>
#include <QPointer>

class AppServices;
class QWidget;

class ServicesScreen : public QObject {
  Q_OBJECT

 public:
  // `page` is the window's services category page, null until it is built.
  ServicesScreen(AppServices& app, const QPointer<QWidget>& page, QObject* parent);

 private:
  AppServices& app_;
  const QPointer<QWidget>& page_;

  void refresh(bool definitions);
};
