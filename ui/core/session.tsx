import { useQueryClient } from '@tanstack/react-query';
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';

import {
  callApi,
  errorMessage,
  onSessionExpired,
  tokenStore,
  UNEXPECTED_MESSAGE,
} from './api-client';
import {
  roleCan,
  roleCanSeePrice,
  type Action,
  type PriceKind,
  type Resource,
  type RoleCode,
} from './permissions';

/** A user account as the Warehouse API returns it. */
export interface User {
  id: number;
  username: string;
  fullName: string;
  email: string | null;
  role: RoleCode;
  isActive: boolean;
}

export interface Session {
  /** undefined while the session restores, null when signed out, else the user. */
  user: User | null | undefined;
  /** Signs in; resolves to nothing on success, else to the text of the error to show. */
  login: (login: string, password: string) => Promise<string | undefined>;
  /** Ends the session here whatever the server answers. */
  logout: () => Promise<void>;
  /** True when someone is signed in and their role is among `roles`. */
  hasRole: (roles: RoleCode | readonly RoleCode[]) => boolean;
  /** Whether the signed-in user may perform `action` on `resource`. */
  can: (action: Action, resource: Resource) => boolean;
  /** Whether the signed-in user may see figures of the price kind `kind`. */
  canSeePrice: (kind: PriceKind) => boolean;
  /**
   * The user as of now, also between a change and the next drawing; route
   * guards run outside drawing and read it here.
   */
  getUser: () => User | null | undefined;
}

const SessionContext = createContext<Session | null>(null);

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Owns who is signed in: restore at start, sign-in, sign-out and expiry. */
export function AuthProvider({ children }: { children: ReactNode }) {
  const queryClient = useQueryClient();
  const [user, setUser] = useState<User | null | undefined>(undefined);
  const current = useRef<User | null | undefined>(undefined);

  const commit = useCallback((next: User | null) => {
    current.current = next;
    setUser(next);
  }, []);

  useEffect(() => {
    const cancelled = new AbortController();
    const { signal } = cancelled;
    // A function, because the answer may arrive after the provider went away.
    const stopped = () => signal.aborted;
    // Any request but the sign-in that the server answers 401 ends the
    // session here, without asking the server again.
    const expire = () => {
      void tokenStore.clear();
      commit(null);
    };
    onSessionExpired(expire);

    const restore = async () => {
      await tokenStore.load();
      if (stopped()) return;
      if (tokenStore.get() === undefined) {
        commit(null);
        return;
      }
      try {
        const me = await callApi('GET', 'auth/me', { signal });
        if (!isRecord(me)) throw new TypeError('auth/me answered no user record');
        if (!stopped()) commit(me as unknown as User);
      } catch {
        // Whatever went wrong, a token that cannot be confirmed is not kept.
        if (stopped()) return;
        await tokenStore.clear();
        commit(null);
      }
    };
    void restore();

    return () => {
      cancelled.abort();
      onSessionExpired(undefined);
    };
  }, [commit]);

  const login = useCallback(
    async (name: string, password: string): Promise<string | undefined> => {
      let answer: unknown;
      try {
        answer = await callApi('POST', 'auth/login', { body: { login: name, password } });
      } catch (error) {
        return errorMessage(error);
      }
      if (!isRecord(answer) || typeof answer['token'] !== 'string' || !isRecord(answer['user'])) {
        return UNEXPECTED_MESSAGE;
      }
      await tokenStore.set(answer['token']);
      // Results read for an earlier user must never show to the next one,
      // who may have a role that does not see some of them.
      queryClient.clear();
      commit(answer['user'] as unknown as User);
      return undefined;
    },
    [commit, queryClient],
  );

  const logout = useCallback(async () => {
    try {
      await callApi('POST', 'auth/logout');
    } catch {
      // The local sign-out happens whatever the server answered.
    }
    await tokenStore.clear();
    commit(null);
  }, [commit]);

  const value = useMemo<Session>(() => {
    const role = user?.role;
    return {
      user,
      login,
      logout,
      hasRole: (roles) =>
        role !== undefined && (typeof roles === 'string' ? roles === role : roles.includes(role)),
      can: (action, resource) => roleCan(role, action, resource),
      canSeePrice: (kind) => roleCanSeePrice(role, kind),
      getUser: () => current.current,
    };
  }, [user, login, logout]);

  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}

/** The session; only available under AuthProvider. */
export function useAuth(): Session {
  const session = useContext(SessionContext);
  if (!session) throw new Error('useAuth phải nằm trong <AuthProvider>');
  return session;
}
