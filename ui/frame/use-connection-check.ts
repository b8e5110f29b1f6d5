import { useCallback, useEffect, useRef, useState } from 'react';

import { getApiUrl } from '../core/api-client';
import { checkServerConnection, type ConnectionCheck } from '../settings/server-address';

export interface ConnectionCheckState {
  /** The answer of the latest finished check; undefined until one has finished. */
  result: ConnectionCheck | undefined;
  /** True while a check runs. */
  running: boolean;
  /** Starts a new check, cancelling the one still running. */
  recheck: () => void;
}

/**
 * Checks whether the current server answers: once on mounting, and again on
 * request. Only the latest check may change what is shown, and leaving the
 * screen cancels the one still running.
 */
export function useConnectionCheck(): ConnectionCheckState {
  const [result, setResult] = useState<ConnectionCheck | undefined>(undefined);
  const [running, setRunning] = useState(true);
  const latest = useRef<AbortController | null>(null);

  const start = useCallback(() => {
    latest.current?.abort();
    const controller = new AbortController();
    latest.current = controller;
    void checkServerConnection(getApiUrl(), { signal: controller.signal }).then((answer) => {
      // A cancelled check changes nothing: a newer one, or nobody, waits for its answer.
      if (controller.signal.aborted) return;
      setResult(answer);
      setRunning(false);
    });
  }, []);

  useEffect(() => {
    start();
    return () => {
      latest.current?.abort();
    };
  }, [start]);

  const recheck = useCallback(() => {
    setRunning(true);
    start();
  }, [start]);

  return { result, running, recheck };
}
