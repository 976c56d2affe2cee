#pragma once

/** A fixed point inside the process's exit at which a thread that ends hurts most: the
    first deletion of a thread-specific key that has a destructor. A library deletes such
    a key in its exit clean-up, after it has freed what every thread keeps under the key;
    a thread ending just before the deletion runs the destructor on freed memory. The
    program exports its own pthread_key_create and pthread_key_delete, which learn which
    keys have destructors and hold that deletion until the update check's thread is gone.
*/
class KeyDeletionWindow
{
public:
    /** Opens the window during the next exit, which must follow at once: its handler,
        registered here, is then the first to run. At the window the test is told on the
        given socket.
    */
    static void openDuringExit (int channelToTest);
};
