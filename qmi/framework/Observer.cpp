/*
 * Forwards attaching and detaching to the subject, passing this observer.
 */
#include "qmi/framework/Observer.h"

#include "qmi/framework/NoticeSubject.h"

void Observer::Attach(NoticeSubject& subject) { subject.Attach(this); }

void Observer::Detach(NoticeSubject& subject) { subject.Detach(this); }
